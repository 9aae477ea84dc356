/*
 * Turns the token lines of a text form into the node tree and fills the reference lists on the
 * way. Parse checks the start of the file, InitUnit creates the unit and the main object, and
 * Parse_DFM_Object then descends line by line, handing each property or nested object to the
 * parser that fits it. Control passes back through the returned token: the caller goes on with the
 * line after the one that token stands on, so a parser has to return a token on the last line it
 * consumed. Along the way tokens get an owner and block openers an end token. Problems are logged
 * and the first one is kept as the file's read problem, while parsing carries on where it can.
 */
#include <type_traits>

#include "forms/BinaryForm.h"
#include "forms/DFMFile.h"
#include "forms/DFMObjects.h"
#include "log/KvError.h"
#include "log/UiHooks.h"
#include "pascal/lex/Keywords.h"
#include "pascal/run/Run.h"

namespace korvane {

namespace {

// Deeper nesting than any designer writes; beyond it a line is skipped, so
// crafted input cannot exhaust the stack.
constexpr int32_t kMaxNesting = 256;

// Counts one level of nesting for as long as it lives.
class NestingGuard {
 public:
  // Levels 1 to 256 pass and the 257th throws. Objects, collections and items share one counter,
  // so an item inside a collection uses two levels.
  explicit NestingGuard(int32_t& depth) : depth_(depth) {
    if (++depth_ > kMaxNesting) {
      // A constructor that throws gets no destructor call, so the count has to be undone here or
      // it would stay one too high.
      --depth_;
      throw KvError("Nesting Too Deep");
    }
  }
  ~NestingGuard() { --depth_; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;

 private:
  int32_t& depth_;
};

// The keyword must not be null. A token that is none of the three keywords gives utUnknown.
TDFMObjectType KindOf(const TkvDFMToken* keyword) {
  if (keyword->Is_object()) return TDFMObjectType::utObject;
  if (keyword->Is_inherited()) return TDFMObjectType::utInherited;
  if (keyword->Is_inline()) return TDFMObjectType::utInline;
  return TDFMObjectType::utUnknown;
}

// A null token gives an empty string, so a header without a name or class needs no special case.
std::string TextOf(const TkvDFMToken* t) {
  return t ? std::string(t->Text()) : std::string();
}

// An empty string counts as blank, because nothing other than a space or tab is found in it.
bool IsBlank(std::string_view s) {
  return s.find_first_not_of(" \t") == std::string::npos;
}

// The kind of a simple property by the type of its value's first token.
std::string ValueKind(int32_t aType) {
  switch (aType) {
    case tt::Quote:
      return "String";
    case tt::Ident:
      return "Ident";
    case tt::OpenSquareBraket:
      return "Set";
    case tt::Number:
      return "Number";
    default:
      return "Type #" + std::to_string(aType);
  }
}

// Gives null for a null token, a token without a line and the last line alike; the parsing loops
// end on that null.
TkvDFMLine* LineAfter(const TkvDFMToken* t) {
  return t && t->Line ? t->Line->NextLine : nullptr;
}

}  // namespace

// Steps on only when the token is white space; otherwise the same token comes back, and null stays
// null.
TkvDFMToken* TkvDFMFile::SkipWhite(TkvDFMToken* token) {
  return token && token->IsWhiteSpace() ? NextToken(token, 0, true, 1) : token;
}

// The first problem wins, since later ones often follow from it.
void TkvDFMFile::NoteReadProblem(const std::string& aText) {
  if (FReadProblem.empty()) FReadProblem = aText;
}

void TkvDFMFile::NoLine(TkvDFMToken* token) {
  Log(token, "No Line", DISPLAY_TYPE::dsWarning);
  // Every object level left open meets the end of the file; the user hears
  // of it once.
  if (!FReadProblem.empty()) return;
  const int32_t line = token && token->Line ? token->Line->LineNum + 1 : int32_t(Lines.size());
  // Noting the problem is what makes the next call return early, so the message box comes up once
  // however many levels are open. A problem noted before this one also suppresses the box.
  NoteReadProblem("No Line: the form ends inside an object [Line " + std::to_string(line) + "]");
  const std::string& name = OriginalFilePath.empty() ? FileName : OriginalFilePath;
  Ui().ShowMessageBox(TMsgKind::Warning, "No Line: " + name + " ends inside an object [Line " +
                                             std::to_string(line) + "]");
}

// Called when the first token is no object keyword. The problem text gets a likely cause added
// when the raw buffer shows one.
void TkvDFMFile::NoFormStart() {
  Log(NextToken(FirstToken, 0, true, 1), "Syntax Error: Missing DFM File Type",
      DISPLAY_TYPE::dsWarning);
  std::string why;
  std::string text, error;
  // The conversion is run here only for its error text; the converted form is thrown away. The
  // last branch is therefore reached only by a binary form that does convert.
  if (FBuffer.starts_with("\xEF\xBB\xBF"))
    why = " (the file starts with a byte-order mark)";
  else if (IsBinaryForm(FBuffer) && !BinaryFormToText(FBuffer, text, error))
    why = " (a binary form that could not be converted: " + error + ")";
  else if (IsBinaryForm(FBuffer))
    why = " (a binary form that was not converted)";
  NoteReadProblem("Syntax Error: Missing DFM File Type" + why);
}

void TkvDFMFile::Parse() {
  TkvDFMToken* cur = FirstToken;
  try {
    if (LogPasses(DISPLAY_TYPE::dsDebug)) Log(nullptr, "Parse " + FileName, DISPLAY_TYPE::dsDebug);
    // A lone first token with nothing after it counts as an empty file as well.
    if (!FirstToken || !NextToken(FirstToken, 0, true, 1)) {
      Log(nullptr, "Unknown Text File", DISPLAY_TYPE::dsWarning);
      NoteReadProblem("Unknown Text File (the file is empty)");
    } else if (FirstToken->IsObjectKeyword()) {
      // InitUnit has to come first: it creates MainObject, and its broad token ownership is
      // refined by the object parser afterwards. If it throws, the object parser is never entered
      // and the text reads "Parse: InitUnit Error: ...".
      InitUnit(FirstToken);
      Parse_DFM_Object(FirstToken, MainObject.get());
    } else {
      NoFormStart();
    }
  } catch (const std::exception& e) {
    Log(cur, std::string("Parse: ") + e.what(), DISPLAY_TYPE::dsWarning);
    NoteReadProblem(std::string("Parse: ") + e.what());
  }
  // Set after success and failure alike. With 50 lines it becomes 51, one past the end.
  ProcessLine = int32_t(Lines.size()) + 1;
}

// Creates the unit and the main object from the header, so "object Form1: TForm1" gives the name
// Form1 and the class TForm1. It must run once per file, with the opening keyword; errors are
// logged and thrown again so that Parse stops.
TkvDFMToken* TkvDFMFile::InitUnit(TkvDFMToken* token) {
  try {
    if (LogPasses(DISPLAY_TYPE::dsDebug)) Log(token, "InitUnit: ", DISPLAY_TYPE::dsDebug);
    if (!token || !token->IsObjectKeyword()) throw KvError("Syntax Error! Invalid Unit DFM Token");
    if (FUnit) throw KvError("Unit Already Assigned!");
    const TDFMObjectType kind = KindOf(token);
    token->isParent = true;
    token->FAccess = false;
    TkvDFMToken* nameToken = NextToken(token, tt::Ident, true, 1);
    TkvDFMToken* classToken = NextToken(nameToken, tt::Ident, true, 1);
    const std::string name = TextOf(nameToken);
    const std::string className = TextOf(classToken);

    FUnit = std::make_unique<TkvDFMUnit>(this);
    FUnit->token = token;
    FUnit->FName = name;
    FUnit->FClassName = className;
    FUnit->FType = className;
    FUnit->UnitType = kind;

    // The unit is the parent by pointer only; the file itself owns both the unit and the main
    // object.
    MainObject = MakeDFMObject(kind, FUnit.get(), this);
    MainObject->FName = name;
    // Provisional: Parse_DFM_Object replaces the keyword name with the class name and moves the
    // node's token on to the name.
    MainObject->FType = DFMObjectTypeName(kind);
    MainObject->token = token;
    if (nameToken) nameToken->FObject = MainObject.get();
    token->FObject = MainObject.get();

    if (TkvDFMToken* after = NextAnyToken(token); after && !after->Is_EOL())
      OwnTokenUntilLineBrk(after, token);
    // First give every later token to the form's keyword. The body parsers then overwrite this
    // with closer owners, and tokens they never reach keep the form as owner.
    for (TkvDFMLine* line = token->Line->NextLine; line && !IsHalted(); line = line->NextLine)
      for (TkvDFMToken& t : *line) t.SetOwner(token);
    TkvDFMLine* last = Lines.back();
    // The token before the last one of the final line: with the two tokens "end" and line end,
    // count 2 gives Token(0). A line with one token gives null. Parse_DFM_Object sets the exact
    // end once the body is read.
    token->EndToken = last->TokenCount() > 1 ? last->Token(last->TokenCount() - 2) : nullptr;
    return NextToken(classToken, 0, true, 1);
  } catch (const std::exception& e) {
    std::string message = std::string("InitUnit Error: ") + e.what();
    Log(token, message, DISPLAY_TYPE::dsWarning);
    throw KvError(message);
  }
}

// Reads one object from its keyword to its "end" and returns the token after that "end". It
// recurses through ParseObjectBody and ParseObjectLine for nested objects. An error is logged and
// ends only this object, so the parent goes on from the returned token.
TkvDFMToken* TkvDFMFile::Parse_DFM_Object(TkvDFMToken* token, TkvDFMObject* tOwner) {
  TkvDFMToken* cur = token;
  try {
    NestingGuard nesting(FNesting);
    if (LogPasses(DISPLAY_TYPE::dsDebug))
      Log(token, "Parse_DFM_Object: " + std::string(token->FText), DISPLAY_TYPE::dsDebug);
    tOwner->token = token;
    const TDFMObjectType kind = KindOf(token);
    token->isParent = true;
    tOwner->FType = DFMObjectTypeName(kind);
    token->FObject = tOwner;

    TkvDFMToken* n = NextToken(token, 0, true, 1);
    // From here the node points at the token after the keyword, and ParseObjectBody makes that
    // token the owner of the body lines.
    tOwner->token = n;
    TkvDFMToken* afterName = NextToken(n, 0, true, 1);
    std::string name = "<None>";
    std::string className;
    // In "object Button1: TButton" the token after Button1 is the colon, so the name is Button1
    // and the class TButton. Without a colon the name stays "<None>".
    if (afterName && afterName->TType == tt::Colon) {
      name = TextOf(n);
      className = TextOf(NextToken(afterName, 0, true, 1));
    } else {
      className = TextOf(afterName);
    }
    tOwner->FName = name;
    tOwner->FType = className;
    // Filed under the kind set by the constructor, such as "Inline". The type entry needs FType,
    // so both calls come after the header is read; an empty class is left out to avoid an entry
    // without a name.
    AddObject_ToRefList(tOwner);
    if (!tOwner->FType.empty()) AddType_ToRefList(tOwner);
    if (TkvDFMToken* after = NextAnyToken(token); after && !after->Is_EOL() && n)
      OwnTokenUntilLineBrk(after, n);

    cur = ParseObjectBody(token, tOwner);
    token->EndToken = cur;
    return NextToken(cur, 0, true, 1);
  } catch (const std::exception& e) {
    Log(cur, std::string("Parse_DFM_Object: ") + e.what(), DISPLAY_TYPE::dsWarning);
    return NextAnyToken(cur);
  }
}

// Returns the "end" token that closes the object, or the last token reached when the file ends, a
// line yields no token or parsing is halted. Each round moves to the line after cur, which starts
// out as the header.
TkvDFMToken* TkvDFMFile::ParseObjectBody(TkvDFMToken* header, TkvDFMObject* tOwner) {
  TkvDFMToken* cur = header;
  while (cur && !IsHalted()) {
    TkvDFMLine* line = LineAfter(cur);
    if (!line) {
      NoLine(cur);
      break;
    }
    TkvDFMToken* t = line->FirstTokenOfLine();
    // Ownership is set before white space is skipped, so the indentation belongs to the object
    // too.
    OwnTokenUntilLineBrk(t, tOwner->token);
    t = SkipWhite(t);
    if (!t) break;
    if (t->Is_EOL()) {
      if (LogPasses(DISPLAY_TYPE::dsDebug)) Log(t, "Empty Line", DISPLAY_TYPE::dsDebug);
      // Without this step the loop would read the same empty line again.
      cur = t;
      continue;
    }
    if (t->Is_End()) return t;
    cur = ParseObjectLine(t, tOwner);
  }
  return cur;
}

// Picks the parser for one line. The bracket tests must come before the simple member: "Items = <"
// also has a key and a value and would otherwise be stored as a plain property with the value "<".
// A line that fits nothing is passed over by returning its own token.
TkvDFMToken* TkvDFMFile::ParseObjectLine(TkvDFMToken* t, TkvDFMObject* tOwner) {
  const bool debug = LogPasses(DISPLAY_TYPE::dsDebug);
  if (t->IsObjectKeyword()) {
    if (debug) Log(t, "Found Object", DISPLAY_TYPE::dsDebug);
    // The child joins the tree before it is parsed, so whatever was read stays there if its parser
    // fails. The same holds for the member nodes below.
    tOwner->Objects.push_back(MakeDFMObject(KindOf(t), tOwner, this));
    return Parse_DFM_Object(t, tOwner->Objects.back().get());
  }
  if (StandsOnLine(t, tt::Smaller)) {
    if (debug) Log(t, "Found <", DISPLAY_TYPE::dsDebug);
    auto it = std::make_unique<TkvDFMMemberItems>(tOwner, this);
    TkvDFMMemberItems* raw = it.get();
    tOwner->Members.List.push_back(std::move(it));
    return Parse_DFM_Items(t, raw);
  }
  if (StandsOnLine(t, tt::RemarkBrace)) {
    if (debug) Log(t, "Found { data", DISPLAY_TYPE::dsDebug);
    auto it = std::make_unique<TkvDFMMemberData>(tOwner, this);
    TkvDFMMemberData* raw = it.get();
    tOwner->Members.List.push_back(std::move(it));
    return Parse_DFM_Data(t, raw);
  }
  if (StandsOnLine(t, tt::OpenBraket)) {
    if (debug) Log(t, "Found ( list ", DISPLAY_TYPE::dsDebug);
    auto it = std::make_unique<TkvDFMMemberLines>(tOwner, this);
    TkvDFMMemberLines* raw = it.get();
    tOwner->Members.List.push_back(std::move(it));
    return Parse_DFM_Lines(t, raw);
  }
  std::string key, value;
  int32_t kind = -1;
  // "Caption =" with nothing after it means the text starts on the next line. The key test matters
  // because a line without "=" also returns true, but with an empty key.
  if (GetObjectKeyValue(t, key, value, kind, tt::Equal) && !IsBlank(key) && IsBlank(value)) {
    auto it = std::make_unique<TkvDFMMemberLines>(tOwner, this);
    TkvDFMMemberLines* raw = it.get();
    tOwner->Members.List.push_back(std::move(it));
    return Parse_DFM_StringLines(t, raw);
  }
  if (t->TType == tt::Ident) return ParseSimpleMember(t, tOwner);
  return t;
}

TkvDFMToken* TkvDFMFile::ParseSimpleMember(TkvDFMToken* t, TkvDFMObject* tOwner) {
  if (LogPasses(DISPLAY_TYPE::dsDebug))
    Log(t, "Found Simple Member: " + std::string(t->Text()), DISPLAY_TYPE::dsDebug);
  std::string key, value;
  int32_t kind = -1;
  // A line without "=" comes back with an empty key and adds no member.
  if (!GetObjectKeyValue(t, key, value, kind, tt::Equal) || IsBlank(key) || IsBlank(value))
    return t;
  auto member = std::make_unique<TkvDFMMember>(tOwner, this);
  TkvDFMMember* m = member.get();
  tOwner->Members.List.push_back(std::move(member));
  m->FName = key;
  m->Value = value;
  m->token = t;
  t->FObject = m;
  // Has to precede the filing calls, since they read it. "Left = 120" goes into the data list
  // under "120", the object list under "Number" and the member list under "Left".
  m->FObjectType = ValueKind(kind);
  AddData_ToRefList(m);
  AddObject_ToRefList(m);
  AddMember_ToRefList(m);
  if (TkvDFMToken* after = NextAnyToken(t); after && !after->Is_EOL())
    OwnTokenUntilLineBrk(after, t);
  t->EndToken = t->Line->EndOfLine();
  return t;
}

// Splits a line at the first aDevider token. Key and value are joined from tokens with the white
// space between them left out, so "[akLeft, akTop]" becomes "[akLeft,akTop]". Returns false when
// the token is null or no identifier; errors are logged and thrown again for the caller.
bool TkvDFMFile::GetObjectKeyValue(TkvDFMToken* aToken, std::string& aKey, std::string& aValue,
                                   int32_t& aValueType, int32_t aDevider) {
  aKey.clear();
  aValue.clear();
  aValueType = -1;
  try {
    if (!aToken || aToken->TType != tt::Ident) return false;
    aKey = aToken->Text();
    TkvDFMToken* t = NextToken(aToken, 0, true, 1);
    while (t && t->TType != aDevider) {
      aKey += t->Text();
      // Stops the search at the line end, so a divider on a later line is never taken for this
      // key.
      t = t->Is_EOL() ? nullptr : NextToken(t, 0, true, 1);
    }
    if (t) {
      TkvDFMToken* v = NextToken(t, 0, true, 1);
      // An empty value still counts as a pair: the type is then that of the line end and aValue
      // stays empty.
      aValueType = v ? v->TType : tt::EndOfLine;
      for (; v && !v->Is_EOL(); v = NextToken(v, 0, true, 1)) aValue += v->Text();
      return true;
    }
    if (LogPasses(DISPLAY_TYPE::dsWarning))
      Log(nullptr, "GetObjectKeyValue Error: [" + aToken->Line->Text() + "] Missing = and Pair",
          DISPLAY_TYPE::dsWarning);
    if (!IsBlank(aKey)) {
      // Without a divider the whole text moves to the value and the key is emptied, while
      // aValueType stays -1. Callers tell this case apart by the blank key.
      aValue = aKey;
      aKey.clear();
      return true;
    }
    return false;
  } catch (const std::exception& e) {
    std::string message = std::string("GetObjectKeyValue Error: ") + e.what();
    Log(nullptr, message, DISPLAY_TYPE::dsWarning);
    throw KvError(message);
  }
}

// Reads a collection from its key line to the ">" and returns the token after it. Lines that are
// neither an item nor the closing ">" are passed over.
TkvDFMToken* TkvDFMFile::Parse_DFM_Items(TkvDFMToken* token, TkvDFMMemberItems* tOwner) {
  TkvDFMToken* t = token;
  try {
    NestingGuard nesting(FNesting);
    if (LogPasses(DISPLAY_TYPE::dsDebug))
      Log(token, "Parse_DFM_Items: " + std::string(token->FText), DISPLAY_TYPE::dsDebug);
    tOwner->token = token;
    token->isParent = true;
    std::string key, value;
    int32_t kind = -1;
    if (GetObjectKeyValue(token, key, value, kind, tt::Equal)) {
      tOwner->FName = key;
      tOwner->FType = "Items";
      tOwner->Value = value;
      token->FObject = tOwner;
    }
    AddObject_ToRefList(tOwner);
    AddMember_ToRefList(tOwner);
    // "Items = <>" opens and closes on one line, so the lines below belong to the parent. A
    // line-end token counts as no match.
    if (TkvDFMToken* close = NextToken(token, tt::Bigger, true, 1); close && !close->Is_EOL()) {
      token->EndToken = close;
      return NextToken(close, 0, true, 1);
    }
    if (TkvDFMToken* after = NextAnyToken(token); after && !after->Is_EOL())
      OwnTokenUntilLineBrk(after, tOwner->token);
    for (TkvDFMLine* line = LineAfter(token); line && !IsHalted(); line = LineAfter(t)) {
      t = line->FirstTokenOfLine();
      OwnTokenUntilLineBrk(t, tOwner->token);
      t = SkipWhite(t);
      if (!t) break;
      if (t->Is_EOL()) {
        if (LogPasses(DISPLAY_TYPE::dsDebug)) Log(t, "Empty Line", DISPLAY_TYPE::dsDebug);
      } else if (SameText(t->Text(), "item")) {
        auto item = std::make_unique<TkvDFMItem>(tOwner, this);
        TkvDFMItem* raw = item.get();
        tOwner->Items.List.push_back(std::move(item));
        // The item parser returns the token after its "end". For "end>" that is the ">", which the
        // check below takes as the end of the collection; for a plain "end" the loop goes on with
        // the next line.
        t = Parse_DFM_Item(t, raw);
        if (!t) break;
      }
      if (t->TType == tt::Bigger) break;
    }
    token->EndToken = t;
    return NextToken(t, 0, true, 1);
  } catch (const std::exception& e) {
    Log(t, std::string("Parse_DFM_Items: ") + e.what(), DISPLAY_TYPE::dsWarning);
    return NextAnyToken(t);
  }
}

// Reads one item up to its "end". The item itself goes into no reference list; its properties are
// filed by name.
TkvDFMToken* TkvDFMFile::Parse_DFM_Item(TkvDFMToken* token, TkvDFMItem* tOwner) {
  TkvDFMToken* t = token;
  try {
    NestingGuard nesting(FNesting);
    if (LogPasses(DISPLAY_TYPE::dsDebug))
      Log(token, "Parse_DFM_Item: " + std::string(token->FText), DISPLAY_TYPE::dsDebug);
    tOwner->token = token;
    tOwner->FName = token->Text();
    tOwner->FType = "Item";
    token->FObject = tOwner;
    token->isParent = true;
    if (TkvDFMToken* after = NextAnyToken(token); after && !after->Is_EOL())
      OwnTokenUntilLineBrk(after, token);
    for (TkvDFMLine* line = LineAfter(token); line && !IsHalted(); line = LineAfter(t)) {
      t = line->FirstTokenOfLine();
      OwnTokenUntilLineBrk(t, token);
      t = SkipWhite(t);
      if (!t) break;
      if (t->Is_EOL()) {
        if (LogPasses(DISPLAY_TYPE::dsDebug)) Log(t, "Empty Line", DISPLAY_TYPE::dsDebug);
        continue;
      }
      if (StandsOnLine(t, tt::Smaller)) {
        if (LogPasses(DISPLAY_TYPE::dsDebug)) Log(t, "Found <", DISPLAY_TYPE::dsDebug);
        auto it = std::make_unique<TkvDFMMemberItems>(tOwner, this);
        TkvDFMMemberItems* raw = it.get();
        tOwner->Members.List.push_back(std::move(it));
        // A nested collection consumes everything up to its own ">", so an "end" met in this loop
        // belongs to this item.
        t = Parse_DFM_Items(t, raw);
        if (!t) break;
        continue;
      }
      if (t->Is_End()) break;
      if (t->TType != tt::Ident) continue;
      if (LogPasses(DISPLAY_TYPE::dsDebug))
        Log(t, "Found Simple Member: " + std::string(t->Text()), DISPLAY_TYPE::dsDebug);
      std::string key, value;
      int32_t kind = -1;
      if (GetObjectKeyValue(t, key, value, kind, tt::Equal)) {
        auto member = std::make_unique<TkvDFMMember>(tOwner, this);
        TkvDFMMember* m = member.get();
        tOwner->Members.List.push_back(std::move(member));
        m->FName = key;
        m->Value = value;
        m->token = t;
        t->FObject = m;
        // Unlike an object's simple properties, these are filed by name alone, and their kind
        // stays "Member".
        AddMember_ToRefList(m);
      }
    }
    // This is the "end" token when the item closes normally. The token after it is returned so
    // that the caller can see a ">" on the same line.
    token->EndToken = t;
    return NextToken(t, 0, true, 1);
  } catch (const std::exception& e) {
    Log(t, std::string("Parse_DFM_Item: ") + e.what(), DISPLAY_TYPE::dsWarning);
    return NextAnyToken(t);
  }
}

// Reads a braced data block into Data, one string per line. It does not recurse and so needs no
// nesting guard. The end token is set after an error as well, from the last token reached.
TkvDFMToken* TkvDFMFile::Parse_DFM_Data(TkvDFMToken* token, TkvDFMMemberData* tOwner) {
  TkvDFMToken* cur = token;
  try {
    if (LogPasses(DISPLAY_TYPE::dsDebug))
      Log(token, "Parse_DFM_Data: " + std::string(token->FText), DISPLAY_TYPE::dsDebug);
    tOwner->token = token;
    TkvDFMToken* open = NextToken(token, tt::RemarkBrace, true, 1);
    std::string key, value;
    int32_t kind = -1;
    if (open && !open->Is_EOL()) {
      token->isParent = true;
      if (GetObjectKeyValue(token, key, value, kind, tt::Equal)) {
        tOwner->FName = key;
        tOwner->FType = "Data";
        // The text after "=" is only the opening brace and what follows it, so Value stays empty
        // and the content is in Data alone.
        tOwner->Value.clear();
        token->FObject = tOwner;
        AddObject_ToRefList(tOwner);
        AddMember_ToRefList(tOwner);
        if (TkvDFMToken* after = NextAnyToken(token); after && !after->Is_EOL())
          OwnTokenUntilLineBrk(after, tOwner->token);
        if (TkvDFMToken* close = NextToken(open, tt::DataClose, true, 1);
            close && !close->Is_EOL()) {
          // A block that opens and closes on its own line.
          cur = NextAnyToken(open);
          if (cur && cur->TType == tt::DataText) {
            tOwner->Data.emplace_back(cur->Text());
            cur = close;
          } else {
            cur = close;
          }
        } else {
          cur = open;
          for (TkvDFMLine* line = LineAfter(cur); line && !IsHalted(); line = LineAfter(cur)) {
            TkvDFMToken* t = line->FirstTokenOfLine();
            OwnTokenUntilLineBrk(t, tOwner->token);
            // A data line is one token, its indentation included.
            t = SkipWhite(t);
            if (!t) break;
            cur = t;
            if (t->Is_EOL()) {
              if (LogPasses(DISPLAY_TYPE::dsDebug)) Log(t, "Empty Line", DISPLAY_TYPE::dsDebug);
              continue;
            }
            TkvDFMToken* end = NextToken(t, tt::DataClose, true, 1);
            const bool closed = end && !end->Is_EOL();
            // A "}" on a line of its own closes the block and adds no data.
            if (t->TType == tt::DataText && (!closed || !IsBlank(t->Text())))
              tOwner->Data.emplace_back(t->Text());
            if (closed) {
              cur = end;
              break;
            }
          }
        }
      }
    }
  } catch (const std::exception& e) {
    Log(cur, std::string("Parse_DFM_Data: ") + e.what(), DISPLAY_TYPE::dsWarning);
  }
  token->EndToken = cur;
  return NextToken(cur, 0, true, 1);
}

// Reads a bracketed string list. The lines "'a'" and "'b')" below the key give two entries, and
// the bracket itself is not part of the second.
TkvDFMToken* TkvDFMFile::Parse_DFM_Lines(TkvDFMToken* token, TkvDFMMemberLines* tOwner) {
  TkvDFMToken* cur = token;
  try {
    if (LogPasses(DISPLAY_TYPE::dsDebug))
      Log(token, "Parse_DFM_Lines: " + std::string(token->FText), DISPLAY_TYPE::dsDebug);
    tOwner->token = token;
    std::string key, value;
    int32_t kind = -1;
    if (StandsOnLine(token, tt::OpenBraket)) {
      token->isParent = true;
      if (GetObjectKeyValue(token, key, value, kind, tt::Equal)) {
        tOwner->FName = key;
        tOwner->FType = "Lines";
        tOwner->Value = value;
        token->FObject = tOwner;
        AddObject_ToRefList(tOwner);
        AddMember_ToRefList(tOwner);
        if (TkvDFMToken* after = NextAnyToken(token); after && !after->Is_EOL())
          OwnTokenUntilLineBrk(after, tOwner->token);
        // An empty list "()" closes on its own line; nothing below is its.
        TkvDFMToken* close = NextToken(token, tt::CloseBraket, true, 1);
        if (close && !close->Is_EOL()) {
          cur = close;
        } else {
          for (TkvDFMLine* line = LineAfter(cur); line && !IsHalted(); line = LineAfter(cur)) {
            TkvDFMToken* t = line->FirstTokenOfLine();
            OwnTokenUntilLineBrk(t, tOwner->token);
            std::string text;
            // Walks by position instead of NextToken, so spaces between tokens and the indentation
            // stay in the text. The line-end token stops the walk.
            for (; !t->Is_EOL() && t->TType != tt::CloseBraket; t = line->Token(t->FPos + 1))
              text += t->Text();
            cur = t;
            // A ")" on a line of its own closes the list and is no entry of it.
            const bool closed = t->TType == tt::CloseBraket;
            // A blank line inside the list is not closed and so is kept as an empty entry.
            if (!closed || !IsBlank(text)) tOwner->Lines.push_back(std::move(text));
            if (closed) break;
          }
        }
      }
    }
  } catch (const std::exception& e) {
    Log(cur, std::string("Parse_DFM_Lines: ") + e.what(), DISPLAY_TYPE::dsWarning);
  }
  token->EndToken = cur;
  return NextToken(cur, 0, true, 1);
}

// Reads a string whose text starts on the line below its key and runs on over lines joined with
// "+". The line after the key is taken in any case; "'abc' +" followed by "'def'" gives two
// entries, with the plus kept in the first.
TkvDFMToken* TkvDFMFile::Parse_DFM_StringLines(TkvDFMToken* token, TkvDFMMemberLines* tOwner) {
  TkvDFMToken* cur = token;
  try {
    if (LogPasses(DISPLAY_TYPE::dsDebug))
      Log(token, "Parse_DFM_StringLines: " + std::string(token->FText), DISPLAY_TYPE::dsDebug);
    tOwner->token = token;
    token->isParent = true;
    std::string key, value;
    int32_t kind = -1;
    if (GetObjectKeyValue(token, key, value, kind, tt::Equal)) {
      tOwner->FName = key;
      tOwner->FType = "Lines";
      tOwner->Value = value;
      token->FObject = tOwner;
      AddObject_ToRefList(tOwner);
      AddMember_ToRefList(tOwner);
      if (TkvDFMToken* after = NextAnyToken(token); after && !after->Is_EOL())
        OwnTokenUntilLineBrk(after, tOwner->token);
      for (TkvDFMLine* line = LineAfter(cur); line && !IsHalted(); line = LineAfter(cur)) {
        tOwner->Lines.push_back(line->Text());
        OwnTokenUntilLineBrk(line->FirstTokenOfLine(), tOwner->token);
        cur = line->EndOfLine();
        // cur is the line end, so the search for a plus runs backwards over the line just stored.
        // No plus means this was the last piece.
        if (!PrevToken(cur, tt::Plus, true, 1)) break;
      }
    }
  } catch (const std::exception& e) {
    Log(cur, std::string("Parse_DFM_StringLines: ") + e.what(), DISPLAY_TYPE::dsWarning);
  }
  token->EndToken = cur;
  // cur is already the last token of its line. Stepping on as the other parsers do could land on
  // the next line, and the caller would then skip that line.
  return cur;
}

namespace {

// Files `node` under the entry named `key`, made on first use; a value
// entry takes the kind of the first value filed under it.
template <class TEntry, class TNode>
TEntry* FileInRefList(TkvDFMRefList<TEntry>& list, TNode* node, const std::string& key,
                      TkvDFMFile* file) {
  TEntry* entry = list.Find(key);
  if (!entry) {
    auto made = std::make_unique<TEntry>(nullptr, file);
    made->FName = key;
    if constexpr (std::is_same_v<TEntry, TkvDFMMember>) made->FObjectType = node->FObjectType;
    entry = list.Add(std::move(made));
  }
  entry->RefList.push_back(node);
  return entry;
}

}  // namespace

// Groups nodes by kind text, so FObjectType must be final before the call. As in the filing
// methods below, a failure is logged and gives null, and parsing continues without the entry.
TkvDFMBaseObject* TkvDFMFile::AddObject_ToRefList(TkvDFMBaseObject* oMem) {
  if (!oMem) return nullptr;
  try {
    return FileInRefList(Object_RefList, oMem, oMem->FObjectType, this);
  } catch (const std::exception& e) {
    Log(oMem->token, std::string("AddObject_ToRefList : ") + e.what(), DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

// Groups objects by class name, so all TButton objects of a form meet in one entry.
TkvDFMBaseObject* TkvDFMFile::AddType_ToRefList(TkvDFMBaseObject* oMem) {
  if (!oMem) return nullptr;
  try {
    return FileInRefList(Type_RefList, oMem, oMem->FType, this);
  } catch (const std::exception& e) {
    Log(oMem->token, std::string("AddType_ToRefList : ") + e.what(), DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

// Groups properties by name, whichever object or item they belong to.
TkvDFMBaseObject* TkvDFMFile::AddMember_ToRefList(TkvDFMBaseObject* oMem) {
  if (!oMem) return nullptr;
  try {
    return FileInRefList(Member_RefList, oMem, oMem->FName, this);
  } catch (const std::exception& e) {
    Log(oMem->token, std::string("AddMember_ToRefList : ") + e.what(), DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

// Groups properties by value text. "Color = clRed" and "Font.Color = clRed" share the entry
// "clRed", which keeps the kind of the one filed first.
TkvDFMMember* TkvDFMFile::AddData_ToRefList(TkvDFMMember* oMem) {
  if (!oMem) return nullptr;
  try {
    return FileInRefList(Data_RefList, oMem, oMem->Value, this);
  } catch (const std::exception& e) {
    Log(oMem->token, std::string("AddData_ToRefList : ") + e.what(), DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

}  // namespace korvane
