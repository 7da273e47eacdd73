// TStringList: its text and line ends, the update bracket and change events, Assign, bad indexes.
#include <functional>

#include <gtest/gtest.h>

#include <vcl/Classes.h>

#include "TestSupport.h"

namespace {

using vcl::AnsiString;
using vcl::TStringList;

using testing_support::Lines;

// Counts the change events of a list.
struct EventCounter {
  // Replaces any handlers the list had. The new ones hold this, so a counter must not be copied or
  // moved, and it must live as long as the list goes on changing.
  explicit EventCounter(TStringList& list) {
    list.OnChanging = [this](vcl::TObject*) { ++changing; };
    list.OnChange = [this](vcl::TObject*) { ++changed; };
  }
  int changing = 0;
  int changed = 0;
};

TEST(StringList, TextPutsCrLfAfterEveryLine) {
  TStringList list;
  EXPECT_EQ(list.Text(), "");
  list.Add("A");
  list.Add("");
  list.Add("B");
  // The empty second line adds a line end of its own, so it is not lost when the text is split
  // again.
  EXPECT_EQ(list.Text(), "A\r\n\r\nB\r\n");
}

TEST(StringList, SetTextSplitsAtEveryKindOfLineEnd) {
  struct Case {
    AnsiString text;
    std::vector<AnsiString> lines;

   private:
    static size_t At(int index) { return static_cast<size_t>(index); }
  };
  // A line end closes a line and does not open another: "A\r\n" is one line, while "A\r\n\r\n" has
  // an empty second one. CR followed by LF counts once. The case with a zero byte gives its
  // length, 5, because the text would otherwise stop after the x; the byte stays in the line.
  const Case cases[] = {
      {"", {}},
      {"A", {"A"}},
      {"A\r\n", {"A"}},
      {"A\r\nB", {"A", "B"}},
      {"A\nB\rC\r\nD", {"A", "B", "C", "D"}},
      {"A\r\n\r\n", {"A", ""}},
      {"\r\n", {""}},
      {AnsiString("x\0y\r\n", 5), {AnsiString("x\0y", 3)}},
      {"M\xFCller\r\n", {"M\xFCller"}},
  };
  for (const Case& c : cases) {
    TStringList list;
    // Shows that SetText replaces the lines and does not append to them.
    list.Add("old");
    list.SetText(c.text);
    EXPECT_EQ(Lines(list), c.lines) << "text: " << c.text;
  }
}

TEST(StringList, UpdateBracketNestsAndSignalsOnlyTheOutermost) {
  TStringList list;
  EventCounter events(list);
  // OnChanging is raised here, by the outermost BeginUpdate, and OnChange by the EndUpdate that
  // brings the count back to 0. The nested pair and the Add between them raise nothing, which
  // leaves one event of each kind.
  list.BeginUpdate();
  list.BeginUpdate();
  EXPECT_EQ(list.UpdateCount(), 2);
  list.Add("A");
  list.EndUpdate();
  EXPECT_EQ(events.changed, 0);
  list.EndUpdate();
  EXPECT_EQ(list.UpdateCount(), 0);
  EXPECT_EQ(events.changing, 1);
  EXPECT_EQ(events.changed, 1);
  list.EndUpdate();  // unbalanced: ignored
  EXPECT_EQ(list.UpdateCount(), 0);
}

TEST(StringList, ChangesOutsideABracketSignalEach) {
  TStringList list;
  EventCounter events(list);
  list.Add("A");
  list.Add("B");
  // Removing a line signals just as adding does: three changes, three pairs of events.
  list.Delete(0);
  EXPECT_EQ(events.changing, 3);
  EXPECT_EQ(events.changed, 3);
}

TEST(StringList, AssignCopiesLinesInOneBracket) {
  TStringList source;
  source.SetText("A\r\nB\r\n");
  TStringList target;
  target.Add("old");
  // Attached after "old" was added, so that the preparation is not counted.
  EventCounter events(target);
  // Assign drops the old line and adds two new ones; without a bracket round the whole this would
  // signal more than once.
  target.Assign(source);
  EXPECT_EQ(Lines(target), (std::vector<AnsiString>{"A", "B"}));
  EXPECT_EQ(events.changing, 1);
  EXPECT_EQ(events.changed, 1);
  // Emptying the source must not touch the target, which holds lines of its own.
  source.Clear();
  EXPECT_EQ(target.Count(), 2);
}

TEST(StringList, AThrowingChangeEventPassesOnAndLeavesNoBracketOpen) {
  enum class Throws { OnChanging, OnChange };
  struct Case {
    const char* name;
    Throws throws;
    // The call that is expected to throw.
    std::function<void(TStringList&)> act;
    std::vector<AnsiString> lines;  // afterwards
  };
  TStringList source;
  source.Add("new");
  // OnChanging comes before the change, so a throw there leaves "old" in place. OnChange comes
  // after it, so the new lines stay although the caller sees an exception. The last case names
  // TStrings to run the base class's Assign, whatever TStringList does in its own.
  const Case cases[] = {
      {"BeginUpdate, OnChanging",
       Throws::OnChanging,
       [](TStringList& l) { l.BeginUpdate(); },
       {"old"}},
      {"EndUpdate, OnChange",
       Throws::OnChange,
       [](TStringList& l) {
         l.BeginUpdate();
         l.Add("added");
         l.EndUpdate();
       },
       {"old", "added"}},
      {"Assign, OnChanging",
       Throws::OnChanging,
       [&](TStringList& l) { l.Assign(source); },
       {"old"}},
      {"Assign, OnChange", Throws::OnChange, [&](TStringList& l) { l.Assign(source); }, {"new"}},
      {"SetText, OnChange",
       Throws::OnChange,
       [](TStringList& l) { l.SetText("a\r\nb"); },
       {"a", "b"}},
      {"TStrings::Assign, OnChange",
       Throws::OnChange,
       [&](TStringList& l) { l.TStrings::Assign(source); },
       {"new"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStringList list;
    // Must come before the failing handler is set, or this Add would throw outside the check.
    list.Add("old");
    const auto fail = [](vcl::TObject*) { throw vcl::Exception("handler failed"); };
    (c.throws == Throws::OnChanging ? list.OnChanging : list.OnChange) = fail;
    EXPECT_THROW(c.act(list), vcl::Exception);
    // Also holds for a BeginUpdate whose handler threw: it does not count as open, and the caller
    // owes no EndUpdate. A count left above 0 would silence later events.
    EXPECT_EQ(list.UpdateCount(), 0);
    EXPECT_EQ(Lines(list), c.lines);
    // Changes are announced again.
    EventCounter events(list);
    // The new counter has replaced the failing handler, so this Add succeeds, and one event of
    // each kind shows that no bracket is left over.
    list.Add("later");
    EXPECT_EQ(events.changing, 1);
    EXPECT_EQ(events.changed, 1);
  }
}

// A list that keeps its lines its own way still gets each line added, copied or moved.
TEST(StringList, AListOfItsOwnGetsMovedLinesToo) {
  // Overrides the basic operations but not Add. Insert is the only one that can make the list
  // longer, so the Add inherited from TStrings has to come through it.
  class OwnLines final : public vcl::TStrings {
   public:
    int Count() const override { return static_cast<int>(lines.size()); }
    const AnsiString& Strings(int index) const override { return lines.at(At(index)); }
    void SetStrings(int index, const AnsiString& value) override { lines.at(At(index)) = value; }
    void Insert(int index, const AnsiString& value) override {
      lines.insert(lines.begin() + index, value);
    }
    void Delete(int index) override { lines.erase(lines.begin() + index); }
    void Clear() override { lines.clear(); }
    std::vector<AnsiString> lines;

   private:
    // A negative index becomes a very large size_t, which at() then rejects with an exception.
    static size_t At(int index) { return static_cast<size_t>(index); }
  };
  OwnLines list;
  const AnsiString kept = "kept";
  // A named const string can only be copied, while the temporary in the next call may be moved
  // from. Both forms must store the line and return its index, 0 and then 1.
  EXPECT_EQ(list.Add(kept), 0);
  EXPECT_EQ(list.Add(AnsiString("moved, long enough to need its own storage")), 1);
  EXPECT_EQ(list.lines,
            (std::vector<AnsiString>{"kept", "moved, long enough to need its own storage"}));
  TStringList own;
  own.Add(kept);
  own.Add(AnsiString("moved"));
  EXPECT_EQ(Lines(own), (std::vector<AnsiString>{"kept", "moved"}));
}

TEST(StringList, BadIndexRaises) {
  TStringList list;
  list.Add("A");
  EXPECT_THROW((void)list.Strings(1), vcl::EStringListError);
  EXPECT_THROW(list.Delete(-1), vcl::EStringListError);
  // With one line, inserting at 1 would append, so the first index out of range for Insert is 2,
  // but for Strings it is 1.
  EXPECT_THROW(list.Insert(2, "x"), vcl::EStringListError);
  EXPECT_EQ(list.Count(), 1);
}

}  // namespace
