/*
 * Decides which of several routines with one name a call means. ForCall splits the call's bracket
 * into arguments, takes the candidates from OverloadsOf, drops those that cannot take that many
 * arguments and adds up one Fit score per argument for the rest. Both sides of a score are reduced
 * to a TkvValueType: arguments through ArgumentType, parameters through TypeOfPart. A type that
 * cannot be told stays Unknown and neither helps nor rejects a candidate. Candidates keep their
 * order from gathering to scoring, because that order settles ties.
 */
#include "pascal/resolve/Overloads.h"

#include <algorithm>
#include <array>

#include "log/CaseText.h"
#include "pascal/model/PasObjects.h"
#include "pascal/resolve/NameText.h"
#include "pascal/resolve/Resolver.h"
#include "pascal/run/Run.h"

namespace korvane {

namespace {

using Kind = TkvOverloads::TkvValueKind;

// Longer alias chains only occur when types name each other.
constexpr int kMaxDepth = 16;
// Every candidate array has this size and AddOverloadsOf works out its free room from it, so an
// array handed to OverloadsOf must hold this many entries.
constexpr size_t kMaxCandidates = 16;

bool Is(const TkvPasBaseObject* o, TkvObjectKind aKind) {
  return o && o->Kind() == aKind;
}

// The predeclared types, by what they are.
struct TkvPredeclared {
  // Views a string literal, so a TkvValueType may keep it after the text it was looked up with is
  // gone.
  std::string_view Name;
  Kind ValueKind;
};
// Fit gives two types of one kind 2 and the same name 3, so an Integer argument prefers an Integer
// parameter to an Int64 one but can go to both.
constexpr std::array kPredeclared{
    TkvPredeclared{"Integer", Kind::Integer},    TkvPredeclared{"Cardinal", Kind::Integer},
    TkvPredeclared{"ShortInt", Kind::Integer},   TkvPredeclared{"SmallInt", Kind::Integer},
    TkvPredeclared{"LongInt", Kind::Integer},    TkvPredeclared{"Int64", Kind::Integer},
    TkvPredeclared{"Byte", Kind::Integer},       TkvPredeclared{"Word", Kind::Integer},
    TkvPredeclared{"LongWord", Kind::Integer},   TkvPredeclared{"UInt64", Kind::Integer},
    TkvPredeclared{"NativeInt", Kind::Integer},  TkvPredeclared{"NativeUInt", Kind::Integer},
    TkvPredeclared{"DWord", Kind::Integer},      TkvPredeclared{"QWord", Kind::Integer},
    TkvPredeclared{"SizeInt", Kind::Integer},    TkvPredeclared{"SizeUInt", Kind::Integer},
    TkvPredeclared{"PtrInt", Kind::Integer},     TkvPredeclared{"PtrUInt", Kind::Integer},
    TkvPredeclared{"Int8", Kind::Integer},       TkvPredeclared{"Int16", Kind::Integer},
    TkvPredeclared{"Int32", Kind::Integer},      TkvPredeclared{"UInt8", Kind::Integer},
    TkvPredeclared{"UInt16", Kind::Integer},     TkvPredeclared{"UInt32", Kind::Integer},
    TkvPredeclared{"Single", Kind::Float},       TkvPredeclared{"Double", Kind::Float},
    TkvPredeclared{"Extended", Kind::Float},     TkvPredeclared{"Real", Kind::Float},
    TkvPredeclared{"Real48", Kind::Float},       TkvPredeclared{"Currency", Kind::Float},
    TkvPredeclared{"Comp", Kind::Float},         TkvPredeclared{"ValReal", Kind::Float},
    TkvPredeclared{"string", Kind::String},      TkvPredeclared{"AnsiString", Kind::String},
    TkvPredeclared{"WideString", Kind::String},  TkvPredeclared{"UnicodeString", Kind::String},
    TkvPredeclared{"ShortString", Kind::String}, TkvPredeclared{"RawByteString", Kind::String},
    TkvPredeclared{"UTF8String", Kind::String},  TkvPredeclared{"Char", Kind::Char},
    TkvPredeclared{"AnsiChar", Kind::Char},      TkvPredeclared{"WideChar", Kind::Char},
    TkvPredeclared{"UnicodeChar", Kind::Char},   TkvPredeclared{"Boolean", Kind::Boolean},
    TkvPredeclared{"ByteBool", Kind::Boolean},   TkvPredeclared{"WordBool", Kind::Boolean},
    TkvPredeclared{"LongBool", Kind::Boolean},   TkvPredeclared{"Pointer", Kind::Pointer},
    TkvPredeclared{"PChar", Kind::Pointer},      TkvPredeclared{"PAnsiChar", Kind::Pointer},
    TkvPredeclared{"PWideChar", Kind::Pointer},
};

// Gives back the table's own spelling rather than aName. A name outside the table gives the kind
// Unknown, which callers test before they look for a declared type.
TkvOverloads::TkvValueType Predeclared(std::string_view aName) {
  for (const TkvPredeclared& p : kPredeclared)
    if (SameText(p.Name, aName)) return {p.ValueKind, nullptr, p.Name};
  return {};
}

// The type of a literal written as `aText`: a number, a quoted string or
// a character code.
TkvOverloads::TkvValueType LiteralType(std::string_view aText) {
  aText = TrimView(aText);
  if (aText.empty()) return {};
  // Tested before the decimal digits, so the E in $1E is a digit and not an exponent.
  if (aText[0] == '$') return {Kind::Integer, nullptr, {}};
  // 10 is an Integer, while 1.5 and 2E3 are Floats because of the point and the exponent.
  if (aText[0] >= '0' && aText[0] <= '9')
    return {aText.find_first_of(".eE") == std::string_view::npos ? Kind::Integer : Kind::Float,
            nullptr,
            {}};
  if (aText[0] != '\'' && aText[0] != '#') return {};
  // Count the characters: '' inside quotes is one, #n is one.
  size_t chars = 0;
  // The loop head does not move i; each branch steps past what it has read. 'a' counts 1, 'it''s'
  // counts 4, #13#10 counts 2 and '' counts 0.
  for (size_t i = 0; i < aText.size();) {
    if (aText[i] == '#') {
      ++chars;
      ++i;
      while (i < aText.size() && aText[i] != '#' && aText[i] != '\'') ++i;
    } else if (aText[i] == '\'') {
      // Starts after the opening quote and leaves i just past the closing one, so a following #13
      // or a further quoted piece is read by the next round.
      for (++i; i < aText.size(); ++i) {
        if (aText[i] != '\'') {
          ++chars;
        } else if (i + 1 < aText.size() && aText[i + 1] == '\'') {
          ++chars;
          ++i;
        } else {
          ++i;
          break;
        }
      }
    } else {
      // Something other than a quote or # between the pieces, as the blank in 'a' + 'b', makes
      // this an expression, whose type is left Unknown.
      return {};
    }
  }
  // One character is a Char, which Fit also lets into a string parameter at a lower score. The
  // empty string and longer texts are Strings.
  return {chars == 1 ? Kind::Char : Kind::String, nullptr, {}};
}

// What the compiler's own functions give, for those whose result does not
// follow their argument's type.
TkvOverloads::TkvValueType IntrinsicResult(std::string_view aName) {
  // The results carry no type name, so they cannot reach the exact score of 3: Length(S) fits an
  // Integer and an Int64 parameter equally, with 2.
  for (std::string_view counted : {"Length", "SizeOf", "Ord", "Round", "Trunc", "Pos"})
    if (SameText(aName, counted)) return {Kind::Integer, nullptr, {}};
  if (SameText(aName, "Chr")) return {Kind::Char, nullptr, {}};
  return {};
}

// Whether `aRoutine` takes `aArguments` arguments.
bool TakesArguments(const TkvPasBaseCode* aRoutine, size_t aArguments) {
  // With (A: Integer; B: Integer = 0) one parameter is required and two are allowed, so calls with
  // one or two arguments pass.
  size_t required = 0;
  for (const auto& param : aRoutine->ParamList)
    if (param->DefaultValue.empty()) ++required;
  return aArguments >= required && aArguments <= aRoutine->ParamList.Count();
}

// The routines named `aName` in the lists given, up to the room of `aOut`.
template <class... Lists>
size_t NamedRoutines(std::string_view aName, TkvPasBaseObject** aOut, size_t aMax,
                     const Lists&... aLists) {
  size_t count = 0;
  auto collect = [&](const auto& aList) {
    using Item = std::remove_pointer_t<decltype(aList[0])>;
    // The lists hold different routine classes, so the items are fetched as their own type and
    // turned into base pointers one by one. aMax must not exceed kMaxCandidates, the size of this
    // buffer.
    std::array<Item*, kMaxCandidates> found{};
    size_t n = aList.ItemsByName(aName, found.data(), aMax - count);
    for (size_t i = 0; i < n; ++i) aOut[count++] = found[i];
  };
  (collect(aLists), ...);
  return count;
}

// Puts the routines named `aName` of the class, record, interface type,
// section or routine `aContainer` after the `aCount` already in `aOut`, in
// declaration order; returns the new count.
size_t AddOverloadsOf(std::string_view aName, TkvPasBaseObject* aContainer, TkvPasBaseObject** aOut,
                      size_t aCount) {
  // This container's group starts here. The sort below touches nothing before it, so routines of a
  // nearer container stay ahead of those of an ancestor.
  TkvPasBaseObject** from = aOut + aCount;
  const size_t room = kMaxCandidates - aCount;
  size_t added = 0;
  if (room == 0) return aCount;
  if (Is(aContainer, TkvObjectKind::Class)) {
    const auto& c = *static_cast<TkvPasClass*>(aContainer);
    added = NamedRoutines(aName, from, room, c.Functions, c.Procedures, c.ConstructorList);
  } else if (Is(aContainer, TkvObjectKind::Record)) {
    const auto& r = *static_cast<TkvPasRecord*>(aContainer);
    added = NamedRoutines(aName, from, room, r.Functions, r.Procedures, r.ConstructorList);
  } else if (Is(aContainer, TkvObjectKind::TypeInterface)) {
    const auto& i = *static_cast<TkvPasTypeInterface*>(aContainer);
    added = NamedRoutines(aName, from, room, i.Functions, i.Procedures);
  } else if (Is(aContainer, TkvObjectKind::Interface)) {
    const auto& i = *static_cast<TkvPasInterface*>(aContainer);
    added = NamedRoutines(aName, from, room, i.FuncList, i.ProcList);
  } else if (Is(aContainer, TkvObjectKind::Implementation)) {
    const auto& i = *static_cast<TkvPasImplementation*>(aContainer);
    added = NamedRoutines(aName, from, room, i.FuncList, i.ProcList);
  } else if (IsRoutineObject(aContainer)) {
    const auto& r = *static_cast<TkvPasBaseCode*>(aContainer);
    added = NamedRoutines(aName, from, room, r.FuncList, r.ProcList);
  }
  // The token's index in the source gives the declaration order; a routine without a token goes to
  // the end.
  auto position = [](const TkvPasBaseObject* o) {
    return o->token ? o->token->Index() : INT32_MAX;
  };
  // The lists were read one after another, which put all functions before all procedures. Sorting
  // mixes them as declared, and ForCall relies on this when it keeps the first of several equal
  // candidates.
  std::stable_sort(from, from + added, [&](const TkvPasBaseObject* a, const TkvPasBaseObject* b) {
    return position(a) < position(b);
  });
  return aCount + added;
}

}  // namespace

// The search starts in the container that holds aFound, not where the call stands. A routine found
// in the interface section is therefore compared with that section's routines alone.
size_t TkvOverloads::OverloadsOf(TkvPasBaseObject* aFound, TkvPasBaseObject** aOut) {
  const std::string_view name = aFound->Name();
  TkvPasBaseObject* container = aFound->FParent;
  size_t count = AddOverloadsOf(name, container, aOut, 0);
  // A class's overloads go on in its ancestors, nearest first.
  for (int step = 0; Is(container, TkvObjectKind::Class) && step < kMaxDepth && !IsHalted();
       ++step) {
    auto* cls = static_cast<TkvPasClass*>(container);
    // The walk follows the first ancestor listed, and ends once that is no class. Classes that
    // name each other in a circle end at kMaxDepth.
    if (cls->Ancestors.Count() == 0) break;
    TkvPasBaseObject* ancestor = FResolver.AncestorType(cls, cls->Ancestors[0]);
    TkvPasBaseObject* next = ancestor ? ancestor->FObject.get() : nullptr;
    if (next == container) break;
    container = next;
    count = AddOverloadsOf(name, container, aOut, count);
  }
  return count;
}

TkvPasBaseObject* TkvOverloads::ForCall(TkvPasBaseObject* aFound, TkvPasToken* aName) {
  if (!IsRoutineObject(aFound) || !aName) return aFound;
  auto* routine = static_cast<TkvPasBaseCode*>(aFound);
  // The directive on the found routine decides. Without it the name has one meaning, and neither
  // the arguments nor the other routines are looked at.
  if (!routine->DirectiveList.ItemByName("overload")) return aFound;
  // The arguments: split at the top-level commas of the bracket after the name.
  std::array<TkvArgument, kMaxArguments> arguments{};
  // Goes on counting past kMaxArguments although no more arguments are stored, so the test on the
  // number of parameters still sees the true count.
  size_t count = 0;
  TkvPasToken* t = NextToken(aName, 0, true, 1);
  if (t && t->TType == tt::OpenBraket) {
    int depth = 0;
    TkvArgument current{nullptr, nullptr};
    // Commas inside inner brackets do not split: Foo(A, B[1, 2], C(3, 4)) has three arguments. The
    // closing bracket met at depth 0 is the call's own and ends the walk.
    for (t = NextToken(t, 0, true, 1); t && !IsHalted(); t = NextToken(t, 0, true, 1)) {
      if (t->TType == tt::OpenBraket || t->TType == tt::OpenSquareBraket) ++depth;
      if (t->TType == tt::CloseBraket || t->TType == tt::CloseSquareBraket) {
        if (depth == 0) break;
        --depth;
      }
      if (depth == 0 && t->TType == tt::Comma) {
        if (count < kMaxArguments) arguments[count] = current;
        ++count;
        current = {nullptr, nullptr};
        continue;
      }
      if (!current.First) current.First = t;
      current.Last = t;
    }
    // The last argument has no comma after it and is added here. Foo() leaves First null and the
    // count at 0, so it has no arguments, while Foo(A, B) goes from 1 to 2.
    if (current.First || count > 0) {
      if (count < kMaxArguments) arguments[count] = current;
      ++count;
    }
  }
  std::array<TkvPasBaseObject*, kMaxCandidates> candidates{};
  size_t fitting = 0;
  // Packs the fitting candidates to the front of the same array. The write position cannot
  // overtake the read position, so no unread candidate is lost.
  for (size_t i = 0, n = OverloadsOf(aFound, candidates.data()); i < n; ++i)
    if (TakesArguments(static_cast<TkvPasBaseCode*>(candidates[i]), count))
      candidates[fitting++] = candidates[i];
  if (fitting == 0) return aFound;
  // With one candidate left, or no arguments, there is nothing to weigh. With more arguments than
  // the array holds their types are not all known, so the first candidate by order is taken.
  if (fitting == 1 || count == 0 || count > kMaxArguments) return candidates[0];
  // Several take that many: weigh the parameter types against the
  // arguments whose types are known.
  std::array<TkvValueType, kMaxArguments> types{};
  for (size_t a = 0; a < count; ++a)
    if (arguments[a].First) types[a] = ArgumentType(arguments[a]);
  TkvPasBaseObject* best = nullptr;
  // Starting at the rejected score means that a rejected candidate can never become the best,
  // since the comparison below asks for more.
  int bestScore = kRejected;
  for (size_t i = 0; i < fitting; ++i) {
    // TakesArguments has made sure that there is a parameter for each argument, so params[a]
    // exists for every a below count.
    const auto& params = static_cast<TkvPasBaseCode*>(candidates[i])->ParamList;
    int score = 0;
    for (size_t a = 0; a < count && score > kRejected; ++a) {
      if (types[a].Kind == Kind::Unknown) continue;
      score += Fit(types[a], TypeOfPart(params[a]->FObject.get(), 0));
      // A fit is 0 to 3 or kRejected, and 32 arguments add up to 96 at most, so one rejection
      // always makes the sum negative: 3 - 1000 is -997. Setting it back to kRejected ends the
      // loop and rules the candidate out.
      if (score < 0) score = kRejected;
    }
    if (score > bestScore) {
      best = candidates[i];
      bestScore = score;
    }
  }
  // When each candidate was rejected the argument types were probably misread, so the choice falls
  // back on the number of arguments and the order.
  return best ? best : candidates[0];
}

// 3 is the same type, 2 the same kind, 1 a widening, 0 possible or not known. An Integer argument
// gives 3 for Integer, 2 for Int64, 1 for Double and kRejected for string.
int TkvOverloads::Fit(const TkvValueType& aArg, const TkvValueType& aParam) {
  if (aArg.Kind == Kind::Unknown || aParam.Kind == Kind::Unknown) return 0;
  if (aArg.Type && aArg.Type == aParam.Type) return 3;
  // Names count only when neither side has a declared type. Literals have an empty name, so they
  // stop at the score of their kind.
  if (!aArg.Type && !aParam.Type && !aArg.Name.empty() && SameText(aArg.Name, aParam.Name))
    return 3;
  // Records convert through their own operators, which are not weighed.
  if (aArg.Kind == Kind::Record || aParam.Kind == Kind::Record) return 0;
  const Kind p = aParam.Kind;
  switch (aArg.Kind) {
    // Widening goes one way: an Integer fits a Float parameter, but a Float is rejected by an
    // Integer one. Char and String below follow the same pattern.
    case Kind::Integer:
      return p == Kind::Integer ? 2 : p == Kind::Float ? 1 : kRejected;
    case Kind::Set:
      return p == Kind::Set ? 1 : p == Kind::Pointer ? 0 : kRejected;
    case Kind::Array:
      return p == Kind::Array ? 1 : p == Kind::Pointer ? 0 : kRejected;
    case Kind::Float:
      return p == Kind::Float ? 2 : kRejected;
    case Kind::String:
      return p == Kind::String ? 2 : p == Kind::Pointer ? 0 : kRejected;
    case Kind::Char:
      return p == Kind::Char ? 2 : p == Kind::String ? 1 : kRejected;
    case Kind::Boolean:
      return p == Kind::Boolean ? 2 : kRejected;
    case Kind::Nil:
      if (p == Kind::Pointer || p == Kind::Object) return 2;
      return p == Kind::Array ? 1 : p == Kind::String ? 0 : kRejected;
    case Kind::Pointer:
      return p == Kind::Pointer ? 2 : p == Kind::Object ? 0 : kRejected;
    case Kind::Object:
      if (p == Kind::Pointer) return 0;
      if (p != Kind::Object) return kRejected;
      // An unrelated class gives 0 instead of a rejection, because DerivesFrom follows first
      // ancestors and does not see the further interfaces that a class lists.
      return aParam.Type && DerivesFrom(aArg.Type, aParam.Type) ? 2 : 0;
    // The same enumeration has already scored 3 by its declared type, so another known kind or
    // enumeration does not fit.
    case Kind::Enum:
      return kRejected;
    default:
      return 0;
  }
}

TkvOverloads::TkvValueType TkvOverloads::ArgumentType(const TkvArgument& aArgument) {
  TkvPasToken* first = aArgument.First;
  TkvPasToken* last = aArgument.Last;
  bool literal = true;
  // A string may be several tokens, as 'a'#13 is. The walk ends at the argument's last token, and
  // one token of another type makes it no literal.
  for (TkvPasToken* t = first; t && literal; t = t == last ? nullptr : NextToken(t, 0, true, 1))
    literal = t->TType == tt::Quote || t->TType == tt::Hash;
  if (literal) {
    std::string text;
    for (TkvPasToken* t = first; t; t = t == last ? nullptr : NextToken(t, 0, true, 1))
      text += t->Text();
    return LiteralType(text);
  }
  TkvPasToken* value = first;
  // A sign in front of a single number is skipped, so -5 is an Integer. An expression such as -5 +
  // B does not end at the number and stays Unknown.
  if ((first->TType == tt::Minus || first->TType == tt::Plus) && first != last)
    value = NextToken(first, 0, true, 1);
  if (value == last && (value->TType == tt::Number || value->TType == tt::Hex))
    return LiteralType(value->Text());
  if (first->TType != tt::Ident && first->TType != tt::Word) return {};
  if (first != last) {
    // A call or typecast: the name, then one bracket to the argument's end.
    TkvPasToken* open = NextToken(first, 0, true, 1);
    if (!open || open->TType != tt::OpenBraket || last->TType != tt::CloseBraket) return {};
    int depth = 0;
    // The bracket after the name must close at the argument's last token. In F(1) + G(2) the depth
    // is back at 0 after the 1, so the whole is an expression and not a call of F.
    for (TkvPasToken* t = open; t && t != last; t = NextToken(t, 0, true, 1)) {
      if (t->TType == tt::OpenBraket) ++depth;
      if (t->TType == tt::CloseBraket && --depth == 0) return {};
    }
  }
  std::string_view text = first->Text();
  if (SameText(text, "True") || SameText(text, "False")) return {Kind::Boolean, nullptr, {}};
  if (SameText(text, "nil")) return {Kind::Nil, nullptr, {}};
  if (first->TType != tt::Ident) return {};
  // A predeclared name with a bracket is a typecast and gives that type. Standing alone it goes
  // through the look-up below like another name.
  if (TkvValueType named = Predeclared(text); named.Kind != Kind::Unknown && first != last)
    return named;
  // FindCodeSource searches without recording, so weighing an argument adds no use of it. It does
  // not choose overloads either: an overloaded function is typed by the declaration found first.
  const TkvPasBaseObject* found = FResolver.FindCodeSource(text, FRoutine);
  if (found == FRun.SystemInternalType) return IntrinsicResult(text);
  return DeclaredType(found, 0);
}

// DeclaredType, TypeOfPart and TypeOfTypeObject call each other and hand on one growing depth, so
// types that name each other end as Unknown after kMaxDepth hops.
TkvOverloads::TkvValueType TkvOverloads::DeclaredType(const TkvPasBaseObject* aDecl, int aDepth) {
  if (!aDecl || aDepth > kMaxDepth) return {};
  switch (aDecl->Kind()) {
    case TkvObjectKind::Var:
    case TkvObjectKind::Param:
    case TkvObjectKind::Member:
    case TkvObjectKind::Property:
      return TypeOfPart(aDecl->FObject.get(), aDepth + 1);
    case TkvObjectKind::Const:
      // A typed constant has its written type; an untyped one is judged by the text of its value.
      if (aDecl->FObject) return TypeOfPart(aDecl->FObject.get(), aDepth + 1);
      return LiteralType(static_cast<const TkvPasConst*>(aDecl)->FValue);
    case TkvObjectKind::Function:
      return DeclaredType(static_cast<const TkvPasFunction*>(aDecl)->ReturnParam.get(), aDepth + 1);
    case TkvObjectKind::EnumType:
      // An enumeration value: its enumeration's declared type.
      if (aDecl->FParent && Is(aDecl->FParent->FParent, TkvObjectKind::Type))
        return {Kind::Enum, aDecl->FParent->FParent, {}};
      return {};
    case TkvObjectKind::Type:
      return TypeOfTypeObject(aDecl, aDepth + 1);
    default:
      return {};
  }
}

TkvOverloads::TkvValueType TkvOverloads::TypeOfPart(const TkvPasBaseObject* aPart, int aDepth) {
  if (!aPart || aDepth > kMaxDepth || aPart->Kind() != TkvObjectKind::Type) return {};
  std::string_view text = TrimView(TypeTextOf(aPart));
  if (text.empty()) return {};
  // The type pointed to is not kept, so ^TNode and ^TItem fit each other like two plain pointers.
  if (text[0] == '^') return {Kind::Pointer, nullptr, {}};
  const std::string_view word = TkvNameText::Of(text).First;
  if (SameText(word, "string")) return {Kind::String, nullptr, {}};
  if (SameText(word, "set")) return {Kind::Set, nullptr, {}};
  // `array of const` takes anything.
  if (SameText(word, "array"))
    return SameText(CoreTypeName(text), "const") ? TkvValueType{} : TkvValueType{Kind::Array};
  // These stay Unknown, so a parameter of such a type scores 0 and cannot rule its routine out.
  if (SameText(word, "packed") || SameText(word, "file") || SameText(word, "class") ||
      SameText(word, "procedure") || SameText(word, "function") || SameText(word, "reference"))
    return {};
  // A name, or `type Name`; what follows it (a comment) is no part of it.
  text = CoreTypeName(text);
  if (text.empty()) return {};
  if (TkvValueType named = Predeclared(text); named.Kind != Kind::Unknown) return named;
  // A linked part already knows its type. Otherwise the name is looked up from the file that wrote
  // it, where it may mean something else than in the calling file.
  const TkvPasBaseObject* type = aPart->SourceObject;
  if (!type && aPart->FFile)
    type = TkvResolver(*aPart->FFile)
               .FindTypeInScopeOf(text, const_cast<TkvPasBaseObject*>(aPart),
                                  TSegmentType::stImplementation);
  return type == aPart ? TkvValueType{} : TypeOfTypeObject(type, aDepth + 1);
}

TkvOverloads::TkvValueType TkvOverloads::TypeOfTypeObject(const TkvPasBaseObject* aType,
                                                          int aDepth) {
  if (!aType || aDepth > kMaxDepth || aType->Kind() != TkvObjectKind::Type ||
      aType == FRun.SystemInternalType || aType == FRun.SystemWordType)
    return {};
  // A declared type that bears a predeclared name but has a definition of its own is judged by
  // that definition.
  if (TkvValueType named = Predeclared(aType->Name());
      named.Kind != Kind::Unknown && !aType->FObject)
    return named;
  const TkvPasBaseObject* structure = aType->FObject.get();
  if (!structure) return {};
  switch (structure->Kind()) {
    case TkvObjectKind::Class:
      if (IsClassReference(aType)) return {};
      return {Kind::Object, aType, {}};
    case TkvObjectKind::TypeInterface:
      return {Kind::Object, aType, {}};
    case TkvObjectKind::Record:
      return {Kind::Record, aType, {}};
    case TkvObjectKind::Enum:
      return {Kind::Enum, aType, {}};
    case TkvObjectKind::Type:
      // An alias, `TDateTime = type Double` among them.
      return TypeOfPart(structure, aDepth + 1);
    default:
      return {};
  }
}

// A type derives from itself here. Each step follows the first ancestor, and a type that is no
// class ends the chain with false.
bool TkvOverloads::DerivesFrom(const TkvPasBaseObject* aType, const TkvPasBaseObject* aAncestor) {
  const TkvPasBaseObject* type = aType;
  for (int step = 0; type && step < kMaxDepth && !IsHalted(); ++step) {
    if (type == aAncestor) return true;
    auto* cls = type->FObject && Is(type->FObject.get(), TkvObjectKind::Class)
                    ? static_cast<TkvPasClass*>(type->FObject.get())
                    : nullptr;
    if (!cls || cls->Ancestors.Count() == 0) return false;
    type = FResolver.AncestorType(cls, cls->Ancestors[0]);
  }
  return false;
}

}  // namespace korvane
