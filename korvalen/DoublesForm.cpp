// The stored form of Tdouble: its components in the order the form creates
// them, each with its property values in stored order, applied through the
// components' own setters as a form reader does.
#include "Doubles.h"

#include "StoredControls.h"
#include "StoredForm.h"

#include <string>
#include <vector>

namespace {

using namespace storedform;

using S = std::string;

// Builds the property list of one data text. Enum values are stored as int and cast back in
// ApplyOwn. The field and source are plain names, resolved only when the property is applied, so
// this list can mention a data source that is declared further down.
std::vector<Prop> DataText(Bounds b, TAlignment a, const char* field, const char* source)
{
    return {{"Bounds", b}, {"Alignment", static_cast<int>(a)}, {"DataField", S(field)}, {"DataSource", S(source)}};
}

// The click text must equal a key of Handlers in LoadStoredForm, since the two are matched by
// name. The "face" value is only a marker: ApplyOwn does not read it and draws the picture itself.
// Line breaks in a hint are written as \r\n.
std::vector<Prop> Button(Bounds b, const char* caption, const char* hint, int tab, const char* click)
{
    // Every button carries the same face picture.
    return {{"Bounds", b},     {"Caption", S(caption)}, {"ParentShowHint", false}, {"ShowHint", true},
            {"Hint", S(hint)}, {"TabOrder", tab},       {"OnClick", S(click)},     {"Bitmap", S("face")}};
}

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. Containers stand before the controls they hold, but data sources come after the
// texts that use them: nomeleve names Dataeleve, which is near the end. The components must
// therefore all exist before such references are applied.
const std::vector<StoredComponent>& StoredForm()
{
    // Each entry gives name, class, parent and properties. The parent is "double" for the form, a
    // component's name, a notebook page number, or nullptr for the form itself and the non-visual
    // components. Page numbers follow the order in Pages: 0 pupils, 1 books, 2 documents. The
    // PageIndex switches in Doubles.cpp depend on that order. No table is opened from here; the
    // names given are replaced by full paths in changedebase, which opens the tables. While
    // automatic is checked, as it is at the start, duplicates are deleted without a question.
    static const std::vector<StoredComponent> form = {
        {"double", "Tdouble", nullptr,
         {{"Bounds", Bounds{95, 102, 369, 348}},
          {"Font.Color", static_cast<int>(clBlack)},
          {"Font.Height", -13},
          {"Font.Name", S("Arial")},
          {"Font.Style", 0},
          {"Position", static_cast<int>(poScreenCenter)},
          {"OnCreate", S("FormCreate")}}},
        {"Notebook", "TTabbedNotebook", "double",
         {{"Bounds", Bounds{0, 137, 361, 184}},
          {"Align", static_cast<int>(alClient)},
          {"HelpContext", 1005},
          {"TabFont.Color", static_cast<int>(clBtnText)},
          {"TabFont.Height", -11},
          {"TabFont.Name", S("MS Sans Serif")},
          {"TabOrder", 0},
          {"Pages", S("Les élèves|Les livres|Les documents")}}},
        {"nomeleve", "TDBText", "0", DataText({16, 43, 325, 17}, taCenter, "NOM", "Dataeleve")},
        {"DBText5", "TDBText", "0", DataText({16, 77, 325, 17}, taCenter, "PRENOM", "Dataeleve")},
        {"DBText6", "TDBText", "0", DataText({16, 112, 325, 17}, taCenter, "CLASSE", "Dataeleve")},
        {"DBNavigator2", "TDBNavigator", "0",
         {{"Bounds", Bounds{16, 8, 321, 25}}, {"DataSource", S("Dataeleve")}, {"TabOrder", 0}}},
        {"titrelivres", "TDBText", "1", DataText({8, 40, 329, 17}, taLeftJustify, "TITRE", "Datalivres")},
        {"Auteurlivres", "TDBText", "1", DataText({8, 76, 337, 17}, taLeftJustify, "AUTEUR", "Datalivres")},
        {"editeurlivres", "TDBText", "1", DataText({8, 112, 337, 17}, taLeftJustify, "EDITEUR", "Datalivres")},
        {"Navilivres", "TDBNavigator", "1",
         {{"Bounds", Bounds{8, 4, 336, 25}},
          {"DataSource", S("Datalivres")},
          {"ParentShowHint", false},
          {"ShowHint", true},
          {"TabOrder", 0}}},
        {"sujetdoc", "TDBText", "2", DataText({16, 43, 325, 17}, taCenter, "SUJET", "Datadoc")},
        {"DBText2", "TDBText", "2", DataText({16, 77, 325, 17}, taCenter, "DOCUMENT", "Datadoc")},
        {"DBText3", "TDBText", "2", DataText({16, 112, 325, 17}, taCenter, "NUMERO", "Datadoc")},
        {"DBNavigator1", "TDBNavigator", "2",
         {{"Bounds", Bounds{16, 8, 321, 25}}, {"DataSource", S("Datadoc")}, {"TabOrder", 0}}},
        {"motnoir", "TEdit", "2", {{"Bounds", Bounds{312, 120, 25, 24}}, {"TabOrder", 1}, {"Visible", false}}},
        {"Panel1", "TPanel", "double",
         {{"Bounds", Bounds{0, 0, 361, 137}}, {"Align", static_cast<int>(alTop)}, {"TabOrder", 1}}},
        {"baseencours", "TLabel", "Panel1",
         {{"Bounds", Bounds{8, 112, 345, 16}},
          {"Alignment", static_cast<int>(taCenter)},
          {"AutoSize", false},
          {"Caption", S("Base en cours")},
          {"Font.Color", static_cast<int>(clBlack)},
          {"Font.Height", -13},
          {"Font.Name", S("Arial")},
          {"Font.Style", static_cast<int>(fsBold)},
          {"ParentFont", false},
          {"Transparent", true}}},
        {"automatic", "TLEDRadioButton", "Panel1",
         {{"Bounds", Bounds{80, 8, 97, 17}},
          {"Caption", S("Automatique")},
          {"Checked", true},
          {"ParentShowHint", false},
          {"ShowHint", true},
          {"TabOrder", 0}}},
        {"Manuel", "TLEDRadioButton", "Panel1",
         {{"Bounds", Bounds{184, 8, 73, 17}},
          {"Caption", S("Manuel")},
          {"Checked", false},
          {"ParentShowHint", false},
          {"ShowHint", true},
          {"TabOrder", 1}}},
        {"btnautrelivre", "TShadowButton", "Panel1",
         Button({32, 32, 120, 33}, "Changer de Base", "Choisir l'une des\r\ntrois bases", 2, "btnautrelivreClick")},
        {"btnuneautre", "TShadowButton", "Panel1",
         Button({208, 32, 120, 33}, "Une autre Base", "Choisir une base\r\nquelconque\r\nau format livres", 3,
                "btnuneautreClick")},
        {"Btnsupprim", "TShadowButton", "Panel1",
         Button({32, 72, 120, 33}, "Supprimer", "Supprimer les fiches\r\ndes livres\r\nen plusieurs exemplaires", 4,
                "BtnsupprimClick")},
        {"Btncompak", "TShadowButton", "Panel1",
         Button({208, 72, 120, 33}, "Compacter",
                "Supprimer définitivement\r\nles fiches en plusieurs\r\nexemplaires", 5, "BtncompakClick")},
        {"Talivres", "TTablePack", nullptr,
         {{"TableName", S("livres.dbf")},
          {"IndexFieldNames", S("NUMERO")},
          {"TableType", static_cast<int>(ttDBase)},
          {"Exclusive", true}}},
        {"TalivresTITRE", "TStringField", nullptr, {{"DataSet", S("Talivres")}, {"FieldName", S("TITRE")}, {"Size", 100}}},
        {"TalivresAUTEUR", "TStringField", nullptr, {{"DataSet", S("Talivres")}, {"FieldName", S("AUTEUR")}, {"Size", 30}}},
        {"TalivresEDITEUR", "TStringField", nullptr,
         {{"DataSet", S("Talivres")}, {"FieldName", S("EDITEUR")}, {"Size", 30}}},
        {"Datalivres", "TDataSource", nullptr, {{"DataSet", S("Talivres")}}},
        {"Tadoc", "TTablePack", nullptr,
         {{"TableName", S("document.dbf")}, {"TableType", static_cast<int>(ttDBase)}, {"Exclusive", true}}},
        {"TadocSUJET", "TStringField", nullptr, {{"DataSet", S("Tadoc")}, {"FieldName", S("SUJET")}, {"Size", 50}}},
        {"TadocDOCUMENT", "TStringField", nullptr, {{"DataSet", S("Tadoc")}, {"FieldName", S("DOCUMENT")}, {"Size", 5}}},
        {"TadocNUMERO", "TStringField", nullptr, {{"DataSet", S("Tadoc")}, {"FieldName", S("NUMERO")}, {"Size", 10}}},
        {"Datadoc", "TDataSource", nullptr, {{"DataSet", S("Tadoc")}}},
        {"Taeleve", "TTablePack", nullptr,
         {{"TableName", S("eleves.dbf")}, {"TableType", static_cast<int>(ttDBase)}, {"Exclusive", true}}},
        {"TaeleveNOM", "TStringField", nullptr, {{"DataSet", S("Taeleve")}, {"FieldName", S("NOM")}, {"Size", 30}}},
        {"TaelevePRENOM", "TStringField", nullptr, {{"DataSet", S("Taeleve")}, {"FieldName", S("PRENOM")}, {"Size", 30}}},
        {"TaeleveCLASSE", "TStringField", nullptr, {{"DataSet", S("Taeleve")}, {"FieldName", S("CLASSE")}, {"Size", 10}}},
        {"Dataeleve", "TDataSource", nullptr, {{"DataSet", S("Taeleve")}}},
        {"BalloonHint1", "TBalloonHint", nullptr,
         {{"BorderColor", static_cast<int>(clBlack)},
          {"Color", 8454143},
          {"Font.Color", static_cast<int>(clWindowText)},
          {"Font.Height", -13},
          {"Font.Name", S("System")},
          {"Font.Style", 0},
          {"MaxWidth", -4},
          {"Behavior", static_cast<int>(BehaviorSet({bbNoShowMouseDown, bbUseRegions, bbHideOnPaint}))},
          {"Position", static_cast<int>(bpAboveRight)},
          {"ShadowDepth", 8},
          {"Shape", static_cast<int>(bsRoundRect)},
          {"Active", true}}},
        {"OpenDialog", "TOpenDialog", nullptr, {{"Filter", S("Les données|*.dbf|Tous|*.*")}}},
    };
    return form;
}

// The properties of the form's own classes; references name components of
// the form, made already.
bool ApplyOwn(TComponent* c, const Prop& p, const TMadeComponents& made)
{
    // Held as a std::string so that each == below compares characters and not pointers.
    const std::string name = p.name;
    // A cast gives null when the component is of another class. Each branch tests the property
    // name together with the class, because one name can belong to several classes, as DataSource
    // does to texts and navigators.
    auto* table = dynamic_cast<TTable*>(c);
    auto* text = dynamic_cast<TDBText*>(c);
    auto* nav = dynamic_cast<TDBNavigator*>(c);
    // A lambda, so the value is looked up as a component name only in the branches where it is
    // one; for an integer property such as Size that lookup would make no sense. The result is
    // null if the named component is not a data source.
    auto source = [&] { return dynamic_cast<TDataSource*>(made.at(Str(p.value))); };
    // The shared control properties get the first chance; whatever this call accepts never reaches
    // the branches below.
    if (ApplyControlSetProperty(c, p))
        return true;
    // The label baseencours stores an Alignment too. There text is null, so this branch leaves it
    // alone.
    if (name == "Alignment" && text) {
        text->SetAlignment(static_cast<TAlignment>(Int(p.value)));
    } else if (name == "DataField" && text) {
        text->SetDataField(Str(p.value));
    } else if (name == "DataSource" && text) {
        // Completes the chain from screen to file: nomeleve shows field NOM of Dataeleve, which
        // reads Taeleve, which opens the pupils table.
        text->SetDataSource(source());
    } else if (name == "DataSource" && nav) {
        nav->SetDataSource(source());
    } else if (name == "TableName" && table) {
        // Reaches a TTablePack through its base class TTable, as do the other table branches.
        table->SetTableName(Str(p.value));
    } else if (name == "IndexFieldNames" && table) {
        // Only Talivres stores this property. Books are thus read by number, and of equal books
        // the one with the lowest number comes first; the other two tables name no index.
        table->SetIndexFieldNames(Str(p.value));
    } else if (name == "TableType" && table) {
        table->SetTableType(static_cast<TTableType>(Int(p.value)));
    } else if (name == "Exclusive" && table) {
        // Stored for all three tables and applied while they are still closed. Packing a dBASE
        // table rewrites its file, which requires that nobody else has it open.
        table->SetExclusive(Bool(p.value));
    } else if (name == "DataSet" && dynamic_cast<TField*>(c)) {
        // Fields and data sources share the property name DataSet, so the class decides which
        // setter runs. A name that does not belong to a table yields null here.
        dynamic_cast<TField*>(c)->SetDataSet(dynamic_cast<TTable*>(made.at(Str(p.value))));
    } else if (name == "DataSet" && dynamic_cast<TDataSource*>(c)) {
        dynamic_cast<TDataSource*>(c)->SetDataSet(dynamic_cast<TTable*>(made.at(Str(p.value))));
    } else if (name == "FieldName" && dynamic_cast<TField*>(c)) {
        // The name must be a column of the table file, and the data texts use the same name in
        // their DataField.
        dynamic_cast<TField*>(c)->SetFieldName(Str(p.value));
    } else if (name == "Size" && dynamic_cast<TStringField*>(c)) {
        // The sizes equal the column widths of the dBASE tables, for example 100 for TITRE and 5
        // for DOCUMENT. Change both together.
        dynamic_cast<TStringField*>(c)->SetSize(Int(p.value));
    } else if (name == "Bitmap" && dynamic_cast<TShadowButton*>(c)) {
        // Drawn anew for each of the four buttons. The bitmap is a local that is destroyed at the
        // end of this branch, so SetBitmap must not keep the pointer it receives.
        TBitmap face;
        DrawFacePicture(face);
        dynamic_cast<TShadowButton*>(c)->SetBitmap(&face);
    } else {
        // Nothing has been changed at this point; false tells the caller that the property found
        // no taker.
        return false;
    }
    return true;
}

} // namespace

// Describes the form to the generic loader through four parts (member fields, event handlers, a
// property setter and a parent lookup) and then runs it. CreateDouble calls this before DoCreate,
// because FormCreate walks the components and opens the tables through the members set here.
void LoadStoredForm(Tdouble& f)
{
    TFormClass form;
    // The members of Tdouble start as nullptr, and Doubles.cpp uses them without testing. A new
    // component therefore needs three things: the member, an entry in StoredForm and a line here
    // under the same name.
    form.Fields = {
        STORED_FIELD(f, Notebook),       STORED_FIELD(f, nomeleve),        STORED_FIELD(f, DBText5),
        STORED_FIELD(f, DBText6),        STORED_FIELD(f, DBNavigator2),    STORED_FIELD(f, titrelivres),
        STORED_FIELD(f, Auteurlivres),   STORED_FIELD(f, editeurlivres),   STORED_FIELD(f, Navilivres),
        STORED_FIELD(f, sujetdoc),       STORED_FIELD(f, DBText2),         STORED_FIELD(f, DBText3),
        STORED_FIELD(f, DBNavigator1),   STORED_FIELD(f, motnoir),         STORED_FIELD(f, Panel1),
        STORED_FIELD(f, baseencours),    STORED_FIELD(f, automatic),       STORED_FIELD(f, Manuel),
        STORED_FIELD(f, btnautrelivre),  STORED_FIELD(f, btnuneautre),     STORED_FIELD(f, Btnsupprim),
        STORED_FIELD(f, Btncompak),      STORED_FIELD(f, Talivres),        STORED_FIELD(f, TalivresTITRE),
        STORED_FIELD(f, TalivresAUTEUR), STORED_FIELD(f, TalivresEDITEUR), STORED_FIELD(f, Datalivres),
        STORED_FIELD(f, Tadoc),          STORED_FIELD(f, TadocSUJET),      STORED_FIELD(f, TadocDOCUMENT),
        STORED_FIELD(f, TadocNUMERO),    STORED_FIELD(f, Datadoc),         STORED_FIELD(f, Taeleve),
        STORED_FIELD(f, TaeleveNOM),     STORED_FIELD(f, TaelevePRENOM),   STORED_FIELD(f, TaeleveCLASSE),
        STORED_FIELD(f, Dataeleve),      STORED_FIELD(f, BalloonHint1),    STORED_FIELD(f, OpenDialog),
    };
    // The keys are the texts stored under OnCreate and OnClick. Renaming a handler means changing
    // the method, the key and the stored text together.
    form.Handlers = {
        {"FormCreate", Handler(f, &Tdouble::FormCreate)},
        {"btnautrelivreClick", Handler(f, &Tdouble::btnautrelivreClick)},
        {"btnuneautreClick", Handler(f, &Tdouble::btnuneautreClick)},
        {"BtncompakClick", Handler(f, &Tdouble::BtncompakClick)},
        {"BtnsupprimClick", Handler(f, &Tdouble::BtnsupprimClick)},
    };
    // Called for single properties of the components; the classes it handles are those particular
    // to this window.
    form.Apply = ApplyOwn;
    // The notebook's pages are stored by their numbers.
    form.Parent = [&f](const std::string& name) -> TWinControl* {
        // A one-character name is taken as a page digit: "2" gives '2' - '0' = 2, the documents
        // page. Longer names such as "Panel1" return nullptr, meaning that this is no page.
        // Because f is captured by reference, Notebook is read at the time of the call; it is
        // still null when the lambda is made and must be set before the first control of a page
        // asks for its parent.
        return name.size() == 1 ? f.Notebook->Page(name[0] - '0') : nullptr;
    };
    // The description in form is local and its lambda refers to f, so both serve only during this
    // call. When it returns, the tables are still closed and FormCreate has yet to run.
    Load(f, StoredForm(), form);
}
