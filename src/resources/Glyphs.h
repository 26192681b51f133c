#pragma once
// The glyphs of the toolbar and side buttons, compiled into the library.
class QObject;

namespace Glyphs {

// Gives every speed or tool button that the form owns the glyph its name calls for (B_Novo,
// B_Grava, B_Sair...), drawn above its caption. Buttons without a glyph of their own keep only
// their caption. Call it at the end of a form's constructor.
void Apply(QObject* form);

}  // namespace Glyphs
