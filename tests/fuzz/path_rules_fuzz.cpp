// The Windows path and name rules over any three texts split from the input at line
// breaks: a parent is a shorter prefix that keeps the root, a name holds no separator, a
// full path stays full below it, the endings Win32 drops go and stay gone, a reserved device
// name stays reserved in any letter case and with any extension, folding is idempotent, and
// the case-blind comparison and the listing order are orders that agree with each other.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/path_rules.h"
#include "tests/fuzz/fuzz_support.h"

namespace {
using platform::PathStyle;

// Reduces a comparison's result to -1, 0 or 1, so that two results can be tested for equality or
// negated whatever their magnitudes.
int Sign(int value) { return (value > 0) - (value < 0); }

// Both slashes count, whatever path style is being checked.
bool HoldsSeparator(std::string_view text) { return text.find_first_of("\\/") != text.npos; }

// The first three pieces of `text` between line breaks, missing ones empty.
std::vector<std::string> ThreePieces(std::string_view text) {
  std::vector<std::string> pieces;
  // Only two cuts are made, so the last piece keeps any further line breaks: "a\nb\nc\nd" gives
  // "a", "b" and "c\nd".
  for (int taken = 0; taken < 2; ++taken) {
    const std::size_t end = text.find('\n');
    pieces.emplace_back(text.substr(0, end));
    // With no line break left, the piece above took all the text and the rest must become empty.
    // The plain substr would wrap npos + 1 to 0 and hand out the same text again.
    text = end == text.npos ? std::string_view() : text.substr(end + 1);
  }
  pieces.emplace_back(text);
  return pieces;
}

void CheckParentAndName(const std::string& path) {
  const std::size_t root = platform::RootLength(path);
  FuzzCheck(root <= path.size(), "the root lies within the path");
  const std::string_view parent = platform::ParentOf(path);
  const std::string_view name = platform::NameOf(path);
  FuzzCheck(path.compare(0, parent.size(), parent) == 0, "the parent is a prefix of the path");
  // An empty path is exempt, since nothing is shorter than it.
  FuzzCheck(parent.size() < path.size() || path.empty(), "the parent is shorter");
  FuzzCheck(parent.empty() || parent.size() >= root, "the parent keeps the whole root");
  FuzzCheck(parent.empty() || parent.size() == root || !platform::IsPathSeparator(parent.back()),
            "a parent ends in a separator only at its root");
  FuzzCheck(!HoldsSeparator(name), "a name holds no separator");
  // The size is tested first, so that the subtraction cannot wrap when a name is longer than its
  // path.
  FuzzCheck(
      path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0,
      "the name ends the path");
  FuzzCheck(name.empty() == (path.empty() || platform::IsPathSeparator(path.back())),
            "the name is empty exactly when the path ends in a separator");

  // Finds where the last component ends, without cutting into the root. For "C:\a\\" with a root
  // of 3, `end` goes from 6 to 4, so the path is not a root; a path that shrinks down to its root
  // is one.
  std::size_t end = path.size();
  while (end > root && platform::IsPathSeparator(path[end - 1])) --end;
  const bool isRoot = end <= root;
  // The trailing separators are left out here, so a rootless "a\" still counts as a bare name, and
  // its parent must be empty.
  const bool bareName = root == 0 && !HoldsSeparator(std::string_view(path).substr(0, end));
  FuzzCheck(parent.empty() == (isRoot || bareName),
            "the parent is empty exactly for a root and a bare name");
  // Between the parent and the last name, separators only.
  if (!parent.empty() && !name.empty() && path.size() - name.size() >= parent.size()) {
    const std::string_view between =
        std::string_view(path).substr(parent.size(), path.size() - name.size() - parent.size());
    FuzzCheck(between.find_first_not_of("\\/") == between.npos,
              "only separators lie between the parent and the name");
  }

  for (const PathStyle style : {PathStyle::Windows, PathStyle::WindowsOverPosix}) {
    if (!platform::IsFullPath(path, style)) continue;
    FuzzCheck(platform::IsFullPath(path, PathStyle::WindowsOverPosix),
              "a full Windows path is full over POSIX too");
    FuzzCheck(root > 0, "a full path has a root");
    FuzzCheck(parent.empty() || platform::IsFullPath(parent, style),
              "the parent of a full path is full");
  }
}

// The appended name comes from another piece of the input. NameOf strips its folders, so exactly
// one component is added; it may be empty, and then the path merely gains a final separator.
void CheckFullBelow(const std::string& path, const std::string& text) {
  const std::string name(platform::NameOf(text));
  for (const PathStyle style : {PathStyle::Windows, PathStyle::WindowsOverPosix}) {
    if (!platform::IsFullPath(path, style)) continue;
    FuzzCheck(platform::IsFullPath(path + "\\" + name, style),
              "a full path stays full when a name is appended");
  }
}

// `text` both as one component and as a whole path.
void CheckEndings(const std::string& text) {
  const std::string& component = text;
  const std::string& path = text;
  // The flag tells the last component of a path from an inner one, and the two are cut by
  // different rules: the last loses all its trailing dots and blanks, an inner one a single dot at
  // most.
  const std::string_view last = platform::WindowsComponent(component, true);
  const std::string_view inner = platform::WindowsComponent(component, false);
  FuzzCheck(component.compare(0, last.size(), last) == 0 &&
                component.compare(0, inner.size(), inner) == 0,
            "Win32 only cuts a component's end");
  if (platform::HoldsWildcard(component)) {
    FuzzCheck(last == component && inner == component, "a pattern keeps its dots");
  } else {
    FuzzCheck(last.empty() || (last.back() != '.' && last.back() != ' '),
              "a last component keeps no trailing dot or blank");
    FuzzCheck(platform::WindowsComponent(last, true) == last, "the last component's cut is final");
    // The prefix check above has shown that `inner` is no longer than the component, so this
    // difference cannot wrap.
    FuzzCheck(component.size() - inner.size() <= 1, "an inner component loses one dot at most");
  }
  // Losing one dot is otherwise allowed, but it would turn "..." into "..", which names another
  // folder. Such a result is accepted only where the component was already spelt so.
  FuzzCheck((inner != "." && inner != "..") || inner == component,
            "dots alone never become . or ..");

  const std::optional<platform::PassedOverReason> reason = platform::UnnameableReason(component);
  if (reason) FuzzCheck(*platform::PassedOverReasonText(*reason) != '\0', "a reason has a text");
  // The two dot names are left out because their cut as a last component may keep no trailing dot,
  // so `last` differs from them even when no reason is given.
  if (!reason && component != "." && component != "..") {
    FuzzCheck(!platform::HoldsWildcard(component) && component.find('\\') == component.npos &&
                  last == component,
              "a name no rule passes over is the name Win32 opens");
  }
  if (reason == platform::PassedOverReason::Ending) {
    FuzzCheck(last != component, "a passed-over ending is one Win32 drops");
  }

  std::string dropped = path;
  platform::DropTrailingDotsAndBlanks(dropped.data());
  // The endings are dropped in place, in a C string, which leaves the std::string at its old size.
  // Without the resize, the comparisons below would include stale bytes after the terminator.
  dropped.resize(std::strlen(dropped.c_str()));
  std::string again = dropped;
  platform::DropTrailingDotsAndBlanks(again.data());
  FuzzCheck(again == dropped, "dropping the endings twice changes nothing more");
  // The input may hold NULs, and the in-place drop sees only the text before the first one, so the
  // original is cut there too.
  const std::string original(path.c_str());
  std::size_t from = 0;
  std::size_t to = 0;
  // Walks both texts one component at a time, each with its own position, as dropped endings shift
  // the separators. For "a.\b " and "a\b" the first components end at 2 and 1, the next ones start
  // at 3 and 2, and both texts end together at 5 and 3.
  while (true) {
    const std::size_t fromEnd = std::min(original.find_first_of("\\/", from), original.size());
    const std::size_t toEnd = std::min(dropped.find_first_of("\\/", to), dropped.size());
    const std::string_view before = std::string_view(original).substr(from, fromEnd - from);
    const std::string_view after = std::string_view(dropped).substr(to, toEnd - to);
    FuzzCheck(before.compare(0, after.size(), after) == 0, "each component only loses its end");
    // This also holds for the empty component between two adjacent separators, which must stay
    // empty.
    if (before.find_first_not_of('.') == before.npos) {
      FuzzCheck(after == before, "a component of dots alone is kept");
    } else {
      FuzzCheck(after.empty() || (after.back() != '.' && after.back() != ' '),
                "no component keeps a trailing dot or blank");
    }
    // Both texts must run out in the same round. If only one did, its next start would lie past
    // its end and substr would throw.
    FuzzCheck((fromEnd == original.size()) == (toEnd == dropped.size()),
              "the separators stay as they were");
    if (fromEnd == original.size()) break;
    FuzzCheck(original[fromEnd] == dropped[toEnd], "the separators stay as they were");
    from = fromEnd + 1;
    to = toEnd + 1;
  }
}

void CheckDevices(const std::string& name, const std::string& extension) {
  const std::string_view device = platform::ReservedDeviceOf(name);
  FuzzCheck(name.compare(0, device.size(), device) == 0,
            "the device is named as the name spells it");
  const std::string folded = platform::FoldedName(name);
  // An empty device means the name is not reserved, so both spellings must agree with that answer
  // as well as with a reserved one.
  FuzzCheck(
      platform::IsReservedDeviceName(folded) == !device.empty() &&
          platform::IsReservedDeviceName(platform::LowerAsciiLetters(name)) == !device.empty(),
      "a device name is reserved in any letter case");
  if (device.empty()) return;
  const std::string upper = platform::FoldedName(device);
  // The size comes first, so that the fourth character exists when it is read. The digit runs from
  // 1 to 9, so "COM0" does not pass.
  const bool numbered = upper.size() == 4 && upper[3] >= '1' && upper[3] <= '9' &&
                        (upper.compare(0, 3, "COM") == 0 || upper.compare(0, 3, "LPT") == 0);
  FuzzCheck(numbered || upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL" ||
                upper == "CONIN$" || upper == "CONOUT$",
            "the device is one Win32 has");
  // Taking only the name part keeps separators out, so each spelling below stays one component. An
  // empty tail is tried too, as in "CON.".
  const std::string tail(platform::NameOf(extension));
  for (const std::string& spelt :
       {std::string(device) + "." + tail, std::string(device) + " ." + tail,
        platform::LowerAsciiLetters(std::string(device)) + "." + tail}) {
    // Compared without regard to case, because the third spelling is in lower case: "COM1" with
    // the tail "txt" is tried as "COM1.txt", "COM1 .txt" and "com1.txt".
    FuzzCheck(platform::SameInAnyCase(platform::ReservedDeviceOf(spelt), device),
              "a device name stays reserved with any extension");
  }
}

void CheckCase(const std::string& a) {
  const std::string folded = platform::FoldedName(a);
  FuzzCheck(platform::FoldedName(folded) == folded, "folding is idempotent");
  FuzzCheck(platform::SameInAnyCase(a, folded), "a name is the same as its folded form");
  FuzzCheck(platform::CompareInAnyCase(a, a) == 0 && !platform::ListedBefore(a, a),
            "no name comes before itself");
}

// Holds two orders against each other. The case-blind one treats "a" and "A" as equal; the listing
// order must still put one of them first, and may differ from the case-blind order only in such
// ties.
void CheckOrders(const std::string& a, const std::string& b) {
  const int order = Sign(platform::CompareInAnyCase(a, b));
  FuzzCheck(order == -Sign(platform::CompareInAnyCase(b, a)),
            "the case-blind order is antisymmetric");
  FuzzCheck(platform::SameInAnyCase(a, b) == (order == 0),
            "the same in any case exactly when neither comes first");
  FuzzCheck((platform::FoldedName(a) == platform::FoldedName(b)) == (order == 0),
            "the folded forms are equal exactly when the names are the same in any case");
  const bool before = platform::ListedBefore(a, b);
  const bool after = platform::ListedBefore(b, a);
  FuzzCheck(!(before && after), "the listing order is asymmetric");
  // Exactly one direction holds for different names and neither for identical ones, so a sorted
  // listing has a single possible result.
  FuzzCheck((before || after) == (a != b), "the listing order tells any two names apart");
  FuzzCheck(order == 0 || before == (order < 0), "the listing goes in any letter case first");
}

void CheckTransitive(const std::string& a, const std::string& b, const std::string& c) {
  const int ab = Sign(platform::CompareInAnyCase(a, b));
  const int bc = Sign(platform::CompareInAnyCase(b, c));
  const int ac = Sign(platform::CompareInAnyCase(a, c));
  // Acts only when the names already ascend. The ends may then be equal only if both steps were:
  // with `ab` = -1 and `bc` = 0, `ac` must be -1.
  if (ab <= 0 && bc <= 0)
    FuzzCheck(ac <= 0 && (ac < 0 || (ab == 0 && bc == 0)), "the case-blind order is transitive");
  if (platform::ListedBefore(a, b) && platform::ListedBefore(b, c)) {
    FuzzCheck(platform::ListedBefore(a, c), "the listing order is transitive");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The bytes are taken by length, not as a C string, so a NUL can appear in any piece.
  const std::vector<std::string> pieces =
      ThreePieces(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string& a = pieces[0];
  const std::string& b = pieces[1];
  const std::string& c = pieces[2];
  for (const std::string& text : pieces) {
    CheckParentAndName(text);
    CheckEndings(text);
    CheckCase(text);
  }
  CheckFullBelow(a, b);
  // The second argument serves only as an extension, so the last piece is never tried as a device
  // name here.
  CheckDevices(a, b);
  CheckDevices(b, c);
  CheckOrders(a, b);
  CheckOrders(b, c);
  CheckOrders(a, c);
  // The transitivity check passes over names that do not ascend, so the pieces are given in
  // several arrangements to let one input reach it more often.
  CheckTransitive(a, b, c);
  CheckTransitive(c, b, a);
  CheckTransitive(b, a, c);
  return 0;
}
