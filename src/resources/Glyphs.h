#pragma once
// The glyphs of the toolbar and side buttons, compiled into the library: 16 × 16 icons of the Silk
// set by Mark James (famfamfam.com), under the Creative Commons Attribution 3.0 licence.
#include <QStringList>

class QObject;

namespace Glyphs {

// Gives every speed or tool button that the form owns the glyph its name calls for (B_Novo,
// B_Grava, B_Sair...): above its caption, or alone when the button has no caption. Buttons without
// a glyph of their own keep only their caption. Call it at the end of a form's constructor.
void Apply(QObject* form);

// The resource path of a button's glyph; empty when the name has none.
QString ResourceOf(const QString& buttonName);
// Every button name that has a glyph.
QStringList ButtonNames();

}  // namespace Glyphs
