#pragma once
// A form's translator: texts of its components and its own strings in each language, applied when
// it is made (create it last in the form's constructor) and whenever the dispatcher's language
// changes. An empty text leaves the component's text as it is.
//
// A row of the table names what it translates by its key:
//   "B_Novo"              a component of the form; the form's own name stands for the form
//   "grdVariacoes.CFOP"   the title of the column of grid grdVariacoes that shows field CFOP
//   "rgDifal.1"           item 1 (counting from 0) of radio group rgDifal; the values the items
//                         stand for in the field do not change
// Caption is the text the user reads on the component: the form's title bar, a button's, check
// box's, radio button's or label's text, a group box's (or radio group's) title, a menu item's
// caption (separators keep none), a page's tab text (the page is the widget inside a QTabWidget),
// and for the two dotted keys the column title or item caption. Hint is the tooltip of any control,
// page or menu item. For example:
//   {"B_Grava", ui::TsiLang::Caption, {"&Grava", "&Graba", "&Save"}},
//   {"B_Grava", ui::TsiLang::Hint, {"Grava e fecha a tela", "Graba y cierra la pantalla", "Saves and closes the screen"}},
//   {"tbsPessoaFisica", ui::TsiLang::Caption, {"Consumidor Final/Pessoa Física", ...}},
//   {"grdVariacoes.CODIGO_CFOP", ui::TsiLang::Caption, {"CFOP", "CFOP", "CFOP"}},
//   {"rgFormaCalculoDifal.0", ui::TsiLang::Caption, {"Base única", "Base única", "Single base"}},
// A key that names nothing on the form is skipped.
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <vector>

namespace ui {

class TForm;
class TsiLangDispatcher;

class TsiLang : public QObject {
    Q_OBJECT
public:
    enum Property { Caption, Hint };
    struct Entry {
        QString component;   // the key, as above
        Property property;
        QStringList texts;   // one per language, Portuguese first
    };
    struct String {
        QString id;          // "IDS_0"
        QStringList texts;
    };

    TsiLang(TForm* owner, const QString& name, TsiLangDispatcher* dispatcher, std::vector<Entry> entries,
            std::vector<String> strings = {});

    // A string in the active language; in Portuguese when that language has no text.
    QString GetText(const QString& id) const;
    int ActiveLanguage() const;

private:
    void apply(int language);

    TForm* form_;
    QPointer<TsiLangDispatcher> dispatcher_;
    std::vector<Entry> entries_;
    std::vector<String> strings_;
};

}  // namespace ui
