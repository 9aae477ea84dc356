/*
 * Checks the parser that turns the lines of a form into a unit, a main object, and trees of child
 * objects and members. Load and LoadFixture return a file that has been through parsing, and the
 * tests then read its trees, its tokens and the reference lists, which gather objects, types,
 * members and values across the whole form. Broken input is meant to leave a usable partial
 * result, so those tests look at what was kept as well as at the log, the read problem and the
 * message boxes.
 */
#include <gtest/gtest.h>

#include "FormTestSupport.h"
#include "log/UiHooks.h"

namespace korvane {
namespace {

class DFMParserTest : public test::FormTest {
 protected:
  // The list keeps ownership, so the pointer is good only while the object lives. at() throws on a
  // bad index instead of reading past the end.
  TkvDFMMember* Member(TkvDFMObject* o, size_t i) { return o->Members.List.at(i).get(); }
  TkvDFMFile* LoadFixture(const std::string& name) {
    TkvDFMFile* f = forms.Create(display());
    // Set before loading and parsing. A form that cannot be read still comes back as a file, so
    // its problem can be asked for afterwards.
    f->OriginalFilePath = std::string(KORVANE_SOURCE_DIR) + "/tests/data/forms/damaged/" + name;
    f->LoadFile(f->OriginalFilePath);
    f->Parse();
    return f;
  }
};

TEST_F(DFMParserTest, TopObjectMakesTheUnitAndIsFiled) {
  TkvDFMFile* f = Load("object Form1: TForm1\n  object Panel1\n  end\nend");
  ASSERT_TRUE(f->FUnit);
  EXPECT_EQ(f->FUnit->Name(), "Form1");
  EXPECT_EQ(f->FUnit->FType, "TForm1");
  EXPECT_EQ(f->FUnit->UnitType, TDFMObjectType::utObject);
  TkvDFMObject* main = f->MainObject.get();
  EXPECT_EQ(main->Name(), "Form1");
  EXPECT_EQ(main->FType, "TForm1");
  EXPECT_EQ(main->FObjectType, "Object");
  EXPECT_EQ(main->FParent, f->FUnit.get());
  // This list is keyed by the kind of object, not by its name, so the form and its panel share one
  // entry with a count of 2.
  TkvDFMBaseObject* objects = f->Object_RefList.Find("Object");
  ASSERT_NE(objects, nullptr);
  EXPECT_EQ(objects->RefList.at(0), main);
  EXPECT_EQ(objects->RefCount(), 2);
  ASSERT_EQ(main->Objects.size(), 1u);
  // Without ": Type" the object is still made, but the name is lost along with the type. The empty
  // type is not filed, which leaves TForm1 as the only entry in the type list.
  EXPECT_EQ(main->Objects[0]->Name(), "<None>");
  EXPECT_EQ(main->Objects[0]->FType, "");
  EXPECT_EQ(f->Type_RefList.Count(), 1u);
  EXPECT_NE(f->Type_RefList.Find("tform1"), nullptr);
  // The form has four lines; after a complete parse the counter stands one past the last.
  EXPECT_EQ(f->ProcessLine, 5);
}

TEST_F(DFMParserTest, InheritedAndInlineObjectsTakeTheirClass) {
  TkvDFMFile* f = Load("inherited F: TF\n  inline Frame1: TFrame1\n  end\nend");
  EXPECT_EQ(f->FUnit->UnitType, TDFMObjectType::utInherited);
  EXPECT_EQ(f->MainObject->FClassName, "TkvDFMInheritedObject");
  ASSERT_EQ(f->MainObject->Objects.size(), 1u);
  EXPECT_EQ(f->MainObject->Objects[0]->FObjectType, "Inline");
  EXPECT_NE(f->Object_RefList.Find("Inline"), nullptr);
}

TEST_F(DFMParserTest, SimplePropertiesGetTheKindOfTheirValue) {
  TkvDFMFile* f = Load(
      "object F: TF\n  Caption = 'OK'\n  Left = -8\n  Visible = False\n"
      "  Font.Style = [fsBold, fsItalic]\n  Color = $00FF\n  Hint = #13\nend");
  struct Row {
    const char* name;
    const char* value;
    const char* kind;
  };
  // The value is put together from tokens without the blanks between them, so "[fsBold, fsItalic]"
  // becomes "[fsBold,fsItalic]". Kinds that have no word of their own are named by their token
  // number.
  const Row rows[] = {{"Caption", "'OK'", "String"},  {"Left", "-8", "Number"},
                      {"Visible", "False", "Ident"},  {"Font.Style", "[fsBold,fsItalic]", "Set"},
                      {"Color", "$00FF", "Type #24"}, {"Hint", "#13", "Type #25"}};
  TkvDFMObject* main = f->MainObject.get();
  ASSERT_EQ(main->Members.List.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    TkvDFMMember* m = Member(main, i);
    EXPECT_EQ(m->Name(), rows[i].name);
    EXPECT_EQ(m->Value, rows[i].value);
    EXPECT_EQ(m->FObjectType, rows[i].kind);
    // The link goes both ways: the member knows its token and the token its member. For a value on
    // one line, the token's range closes at the end of that line.
    EXPECT_EQ(m->token->FObject, m);
    EXPECT_TRUE(m->token->EndToken->Is_EOL());
  }
}

TEST_F(DFMParserTest, EqualValuesShareOneEntryNamedAfterTheFirst) {
  TkvDFMFile* f = Load(
      "object F: TF\n  object B1: TButton\n    Caption = 'OK'\n  end\n"
      "  object B2: TButton\n    Caption = 'ok'\n  end\nend");
  // Values are matched without regard to case, so 'OK' and 'ok' count as two uses of one entry,
  // which keeps the spelling met first.
  ASSERT_EQ(f->Data_RefList.Count(), 1u);
  EXPECT_EQ(f->Data_RefList.Item(0)->Name(), "'OK'");
  EXPECT_EQ(f->Data_RefList.Item(0)->RefCount(), 2);
  EXPECT_EQ(f->Data_RefList.Item(0)->FObjectType, "String");
  EXPECT_EQ(f->Member_RefList.Find("Caption")->RefCount(), 2);
  EXPECT_EQ(f->Type_RefList.Find("TButton")->RefCount(), 2);
}

TEST_F(DFMParserTest, CollectionsAndTheirItems) {
  TkvDFMFile* f = Load(
      "object F: TF\n  Empty = <>\n  Columns = <\n    item\n      Width = 10\n    end\n"
      "    item\n      Caption = 'B'\n      Sub = <\n        item\n        end>\n    end>\n"
      "  Left = 1\nend");
  TkvDFMObject* main = f->MainObject.get();
  ASSERT_EQ(main->Members.List.size(), 3u);
  auto* empty = dynamic_cast<TkvDFMMemberItems*>(Member(main, 0));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->Value, "<>");
  EXPECT_TRUE(empty->Items.List.empty());
  // An empty collection closes at its ">" and not at the end of the line.
  EXPECT_EQ(empty->token->EndToken->TType, tt::Bigger);
  auto* columns = dynamic_cast<TkvDFMMemberItems*>(Member(main, 1));
  ASSERT_NE(columns, nullptr);
  ASSERT_EQ(columns->Items.List.size(), 2u);
  EXPECT_EQ(columns->Items.List[1]->Name(), "item");
  EXPECT_EQ(columns->Items.List[1]->Members.List.size(), 2u);
  // Properties inside an item keep the general kind "Member"; they are not classed by value as
  // those of an object are.
  EXPECT_EQ(columns->Items.List[0]->Members.List[0]->FObjectType, "Member");
  // "end>" closes the item and its collection at once. Finding Left as the third member of the
  // form shows that reading came back to the right level after the nested collection.
  EXPECT_EQ(Member(main, 2)->Name(), "Left");
  EXPECT_NE(f->Member_RefList.Find("Width"), nullptr);
  EXPECT_EQ(f->Object_RefList.Find("Items")->RefCount(), 3);
  // Width from inside an item is in the member list, but its value 10 is not filed among the data.
  EXPECT_EQ(f->Data_RefList.Find("10"), nullptr);
}

TEST_F(DFMParserTest, DataListsAndStringLines) {
  TkvDFMFile* f = Load(
      "object F: TF\n  Picture.Data = {\n    0A0B\n    0C0D\n    0E}\n  Tiny = {00FF}\n"
      "  Lines.Strings = (\n    'one'\n    'two')\n  Empty = ()\n"
      "  Hint =\n    'a' +\n    'b'\n  Top = 2\nend");
  TkvDFMObject* main = f->MainObject.get();
  ASSERT_EQ(main->Members.List.size(), 6u);
  auto* data = dynamic_cast<TkvDFMMemberData*>(Member(main, 0));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->Name(), "Picture.Data");
  // Entries keep the indent of their source line and lose the closing brace. Written on one line,
  // as in Tiny, the block gives a single entry without indent.
  EXPECT_EQ(data->Data, (std::vector<std::string>{"    0A0B", "    0C0D", "    0E"}));
  auto* tiny = dynamic_cast<TkvDFMMemberData*>(Member(main, 1));
  ASSERT_NE(tiny, nullptr);
  EXPECT_EQ(tiny->Data, (std::vector<std::string>{"00FF"}));
  auto* lines = dynamic_cast<TkvDFMMemberLines*>(Member(main, 2));
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(lines->Lines, (std::vector<std::string>{"    'one'", "    'two'"}));
  auto* empty = dynamic_cast<TkvDFMMemberLines*>(Member(main, 3));
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->Lines.empty());
  auto* hint = dynamic_cast<TkvDFMMemberLines*>(Member(main, 4));
  ASSERT_NE(hint, nullptr);
  // Nothing follows the "=", so the value is taken from the next lines. The "+" joins them and
  // stays in the text; the line without one is the last, and Top is a member again.
  EXPECT_EQ(hint->Lines, (std::vector<std::string>{"    'a' +", "    'b'"}));
  EXPECT_EQ(Member(main, 5)->Name(), "Top");
}

TEST_F(DFMParserTest, LinesOfNoKnownShapeAreSkipped) {
  TkvDFMFile* f = Load("object F: TF\n  'stray'\n  12\n  NoPair\n  Left = 1\nend");
  ASSERT_EQ(f->MainObject->Members.List.size(), 1u);
  // The line without "=" is logged twice, while the stray string and number add no member and do
  // not stop Left from being read.
  EXPECT_EQ(LogCount("GetObjectKeyValue Error: [  NoPair] Missing = and Pair"), 2);
}

class RecordingUi : public UiHooks {
 public:
  // Keeps the text rather than showing it, so a test can count the messages and no dialog gets in
  // its way.
  void ShowMessageBox(TMsgKind, const std::string& text) override { shown.push_back(text); }
  std::vector<std::string> shown;
};

TEST_F(DFMParserTest, AFormCutInsideAnObjectKeepsWhatWasRead) {
  RecordingUi ui;
  SetUiHooks(&ui);
  TkvDFMFile* f = Load("object F: TF\n  Left = 1\n  object P: TPanel\n    Top = 2");
  // The hooks hold the address of a local object, so they are removed before it goes out of scope.
  // Doing it ahead of the ASSERT matters, because a failed ASSERT leaves the function at once.
  SetUiHooks(nullptr);
  ASSERT_EQ(ui.shown.size(), 1u);
  // Two objects are open at the cut, but there is one message, with the last line read. The panel
  // and its Top property stay in the tree.
  EXPECT_EQ(ui.shown[0], "No Line: Form.dfm ends inside an object [Line 4]");
  ASSERT_EQ(f->MainObject->Objects.size(), 1u);
  EXPECT_EQ(f->MainObject->Objects[0]->Members.List.size(), 1u);
  EXPECT_EQ(f->MainObject->Members.List.size(), 1u);
}

TEST_F(DFMParserTest, WrongOrMissingStartIsReported) {
  TkvDFMFile* empty = Load("");
  EXPECT_FALSE(empty->FUnit);
  EXPECT_EQ(LogCount("Unknown Text File"), 1);
  // Blanks before the first word are enough to spoil the start: no main object is made, though the
  // rest of the line is well formed.
  TkvDFMFile* wrong = Load("  object F: TF\nend");
  EXPECT_FALSE(wrong->MainObject);
  EXPECT_EQ(LogCount("Syntax Error: Missing DFM File Type"), 1);
}

// A ")" or "}" on a line of its own closes its list or block and adds no
// empty entry.
TEST_F(DFMParserTest, ClosingLinesAddNoEntry) {
  TkvDFMFile* f = LoadFixture("ClosingLines.dfm");
  TkvDFMObject* main = f->MainObject.get();
  ASSERT_EQ(main->Members.List.size(), 3u);
  auto* lines = dynamic_cast<TkvDFMMemberLines*>(Member(main, 0));
  ASSERT_NE(lines, nullptr);
  // The closing line has an indent too, which must not turn into an entry of blanks.
  EXPECT_EQ(lines->Lines, (std::vector<std::string>{"    'one'", "    'two'"}));
  auto* data = dynamic_cast<TkvDFMMemberData*>(Member(main, 1));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->Data, (std::vector<std::string>{"    0A0B", "    0C0D"}));
  EXPECT_EQ(Member(main, 2)->Name(), "Top");
  EXPECT_TRUE(f->ReadProblem().empty());
}

// A form that cannot be read whole says why, once per file.
TEST_F(DFMParserTest, DamagedFormsTellWhy) {
  RecordingUi ui;
  SetUiHooks(&ui);
  const std::pair<const char*, const char*> cases[] = {
      {"Empty.dfm", "Unknown Text File (the file is empty)"},
      {"Bom.dfm", "Syntax Error: Missing DFM File Type (the file starts with a byte-order mark)"},
      {"DamagedBinary.dfm",
       "Syntax Error: Missing DFM File Type (a binary form that could not be converted: "
       "damaged binary form: length beyond the end of stream at byte 15)"},
      {"Truncated.dfm", "No Line: the form ends inside an object [Line 5]"},
  };
  // The hooks stay in place for all the files. Only the truncated form raises a message box; the
  // others tell their problem through ReadProblem alone.
  for (const auto& [name, why] : cases) EXPECT_EQ(LoadFixture(name)->ReadProblem(), why) << name;
  SetUiHooks(nullptr);
  // The truncated form leaves three objects open and is told once, with
  // its file and line.
  ASSERT_EQ(ui.shown.size(), 1u);
  // Searched in two parts because the full path of the file comes between them and depends on
  // where the sources are.
  EXPECT_NE(ui.shown[0].find("No Line: "), std::string::npos);
  EXPECT_NE(ui.shown[0].find("Truncated.dfm ends inside an object [Line 5]"), std::string::npos);
}

TEST_F(DFMParserTest, NestingBeyondTheLimitCostsOnlyLines) {
  std::string text;
  // Opens 2000 objects and closes none, so each is nested in the one before. Past the limit the
  // parser has to log and go on instead of recursing further, and the outer objects must survive.
  for (int i = 0; i < 2000; ++i) text += "object O: T\n";
  TkvDFMFile* f = Load(text);
  EXPECT_TRUE(f->MainObject);
  // Asks for at least one entry, so the limit can change without touching the test.
  EXPECT_GT(LogCount("Nesting Too Deep"), 0);
}

TEST_F(DFMParserTest, TokensLeadToTheirObjects) {
  TkvDFMFile* f = Load("object F: TF\n  object B: TButton\n    Caption = 'x'\n  end\nend");
  TkvDFMLine* caption = f->Lines[2];
  TkvDFMToken* key = f->NextToken(caption->Token(0), 0, true, 1);
  ASSERT_EQ(key->Text(), "Caption");
  TkvDFMToken* b = f->MainObject->Objects[0]->token;
  EXPECT_EQ(b->Text(), "B");
  EXPECT_EQ(key->Owner(), b);
  // Token 3 is the "=", after the indent, the key and a blank. Ownership climbs from there to the
  // key Caption, then to the name B.
  EXPECT_EQ(caption->Token(3)->Owner(), key);
  EXPECT_EQ(f->FirstToken->Owner(), nullptr);
  EXPECT_TRUE(f->FirstToken->isParent);
  // The word "object" that opens B belongs to the enclosing form, not to B itself.
  EXPECT_EQ(f->Lines[1]->Token(1)->Owner(), f->MainObject->token);
}

}  // namespace
}  // namespace korvane
