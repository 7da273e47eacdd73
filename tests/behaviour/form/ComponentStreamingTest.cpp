// Storing and loading components: TovWinFax as the VCL's writer stores it, a host form holding
// it, events bound by method name, controls inside controls, and reads that fail changing
// nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include <faxbridge/OvWinFax.h>
#include <vcl/Classes.h>

#include "ExpectedError.h"
#include "Files.h"
#include "FormBytes.h"
#include "ScratchFolder.h"
#include "StreamingClasses.h"

namespace {

using faxbridge::TfxMode;
using faxbridge::TovWinFax;
using streaming_test::Snapshot;
using streaming_test::TAnchorKind;
using streaming_test::TAnchors;
using streaming_test::TFontStyle;
using streaming_test::TFontStyles;
using streaming_test::TTestControl;
using streaming_test::TTestForm;
using streaming_test::TTestLabel;
using testing_support::BinaryOf;
using testing_support::Contents;
using testing_support::Fill;
using testing_support::Holds;
using testing_support::HoldsAll;
using testing_support::kEnd;
using testing_support::MessageOf;
using testing_support::ResourceHeader;
using testing_support::Short;
using testing_support::Tag;
using testing_support::TextOf;
using testing_support::WithCrLfLineEnds;
using vcl::TMemoryStream;
using vcl::TValueType;

// The class registry is shared by the whole process, and a read that has to make an object looks
// its class up there by the stored name. Tests built on this fixture therefore do not depend on
// which test ran before them.
class ComponentStreaming : public testing::Test {
 protected:
  // gtest runs this before each test of the fixture, so the same classes are registered many times
  // over. That works because registering the same class info again is accepted.
  void SetUp() override { streaming_test::RegisterStreamingClasses(); }
};

// The hand-written bytes and texts of several tests spell out exactly these values, so a change
// here has to be carried into them. Tag and the strings not set here keep their initial values,
// which shows that the writer leaves them out.
void SetUpExample(TovWinFax& fax) {
  fax.SetName("ovWinFax1");
  fax.SetFaxNo("555-01-23");
  fax.CoverPageText()->Add("Dear");
  fax.CoverPageText()->Add("Sir");
  fax.SetMode(TfxMode::BFT);
  fax.SetHighResolution(true);
}

// Checks writer and reader separately against bytes written by hand. A mistake made alike in both
// would survive a mere round trip, but not this comparison.
TEST_F(ComponentStreaming, TovWinFaxInTheExactBytesOfTheBinaryForm) {
  TovWinFax fax(nullptr);
  SetUpExample(fax);
  // Written by hand from the format: published properties in declaration order; Booleans and
  // Mode always, a string only when it is not empty, the lines as CoverPageText.Strings.
  const std::string expected = "TPF0" + Short("TovWinFax") + Short("ovWinFax1") +                 //
                               Short("CoverPageOnly") + Tag(TValueType::vaFalse) +                //
                               Short("CoverPageText.Strings") + Tag(TValueType::vaList) +         //
                               Tag(TValueType::vaString) + Short("Dear") +                        //
                               Tag(TValueType::vaString) + Short("Sir") + kEnd +                  //
                               Short("FaxNo") + Tag(TValueType::vaString) + Short("555-01-23") +  //
                               Short("Mode") + Tag(TValueType::vaIdent) + Short("BFT") +          //
                               Short("HighResolution") + Tag(TValueType::vaTrue) +                //
                               Short("ShowSendScreen") + Tag(TValueType::vaFalse) +               //
                               kEnd +  // properties
                               kEnd;   // children
  EXPECT_EQ(BinaryOf(fax), expected);

  // The reader gets the hand-written bytes, not the writer's output, so it is tested even if the
  // writer goes wrong.
  TMemoryStream stream;
  Fill(stream, expected);
  TovWinFax read(nullptr);
  stream.ReadComponent(&read);
  // A position at the very end shows that the reader also consumed the two closing markers, the
  // one after the properties and the one after the children.
  EXPECT_EQ(stream.Position(), stream.Size());
  EXPECT_EQ(Snapshot(read), Snapshot(fax));
}

// Compares whole texts, so the order of the properties, their indentation and the absence of unset
// strings are checked together with the values.
TEST_F(ComponentStreaming, TovWinFaxInTheTextFormAsTheVclWritesIt) {
  struct Case {
    const char* name;
    std::function<void(TovWinFax&)> setUp;
    const char* text;
  };
  // Expected texts use plain \n and are converted before the comparison. In the third case the
  // quote becomes #39, byte 0xE9 becomes #233 and the line end #13#10, outside the quoted pieces.
  // In the fourth, 70 characters are broken into 64 and 6, joined by a plus sign, and the value
  // starts on a line of its own.
  const Case cases[] = {
      {"a new component", [](TovWinFax&) {},
       "object ovWinFax1: TovWinFax\n"
       "  CoverPageOnly = False\n"
       "  Mode = Fax\n"
       "  HighResolution = False\n"
       "  ShowSendScreen = False\n"
       "end\n"},
      {"every property set",
       [](TovWinFax& f) {
         // A Tag other than 0 is written, and comes first, ahead of the component's own
         // properties. The other cases leave it at 0 and their texts have no Tag line.
         f.SetTag(-7);
         f.SetAttachment("C:\\Fax\\Invoice.doc");
         f.SetAttention("Sales Desk");
         f.SetBillingCode("DEPT-7");
         f.SetCompany("Example Trading");
         f.SetCoverPageOnly(true);
         f.SetCoverPage("C:\\Fax\\Cover.cvp");
         f.CoverPageText()->Add("Dear customer,");
         // An empty line within the list is still an element and must appear as '' in the text,
         // unlike an empty string property, which is left out.
         f.CoverPageText()->Add("");
         f.SetDateToSend("03/14/24");
         f.SetFaxNo("555-01-23");
         f.SetKeywords("quarterly");
         f.SetMode(TfxMode::BFT);
         f.SetHighResolution(true);
         f.SetShowSendScreen(true);
         f.SetSubject("Quarterly figures");
         f.SetTimeToSend("18:30");
       },
       "object ovWinFax1: TovWinFax\n"
       "  Tag = -7\n"
       "  Attachment = 'C:\\Fax\\Invoice.doc'\n"
       "  Attention = 'Sales Desk'\n"
       "  BillingCode = 'DEPT-7'\n"
       "  Company = 'Example Trading'\n"
       "  CoverPageOnly = True\n"
       "  CoverPage = 'C:\\Fax\\Cover.cvp'\n"
       "  CoverPageText.Strings = (\n"
       "    'Dear customer,'\n"
       "    '')\n"
       "  DateToSend = '03/14/24'\n"
       "  FaxNo = '555-01-23'\n"
       "  Keywords = 'quarterly'\n"
       "  Mode = BFT\n"
       "  HighResolution = True\n"
       "  ShowSendScreen = True\n"
       "  Subject = 'Quarterly figures'\n"
       "  TimeToSend = '18:30'\n"
       "end\n"},
      {"quotes, line ends and bytes beyond ASCII as character codes",
       [](TovWinFax& f) { f.SetSubject("It's \xE9t\xE9\r\nnext"); },
       "object ovWinFax1: TovWinFax\n"
       "  CoverPageOnly = False\n"
       "  Mode = Fax\n"
       "  HighResolution = False\n"
       "  ShowSendScreen = False\n"
       "  Subject = 'It'#39's '#233't'#233#13#10'next'\n"
       "end\n"},
      {"a long text over several lines", [](TovWinFax& f) { f.SetCompany(std::string(70, 'x')); },
       "object ovWinFax1: TovWinFax\n"
       "  Company = \n"
       "    'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx' +\n"
       "    'xxxxxx'\n"
       "  CoverPageOnly = False\n"
       "  Mode = Fax\n"
       "  HighResolution = False\n"
       "  ShowSendScreen = False\n"
       "end\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TovWinFax fax(nullptr);
    // The name is set before the case's own setup, since it stands in the first line of each
    // expected text.
    fax.SetName("ovWinFax1");
    c.setUp(fax);
    EXPECT_EQ(TextOf(fax), WithCrLfLineEnds(c.text));
  }
}

// Sends values that are awkward in one form or the other through both, and compares the result
// with the component they came from.
TEST_F(ComponentStreaming, TovWinFaxRoundTripsThroughTextAndBinary) {
  const std::function<void(TovWinFax&)> cases[] = {
      [](TovWinFax&) {},
      SetUpExample,
      [](TovWinFax& f) {
        // 70000 does not fit in 16 bits, so the binary form needs its wider integer for it.
        f.SetTag(70000);
        // A short string counts its length in one byte, at most 255, so 300 characters cannot be
        // stored as one.
        f.SetAttention(std::string(300, 'a'));  // a long string in the binary form
        std::string every;
        // Adds the byte values 1 to 255, leaving out 0. The counter is an int because a char could
        // not reach 256 to end the loop. The result is 255 bytes long, the most a short string can
        // hold.
        for (int b = 1; b < 256; ++b) every += static_cast<char>(b);
        f.SetSubject(every);
        // The quotes belong to the value, so the text form has to escape them and the parser has
        // to restore them.
        f.CoverPageText()->Add("'quoted'");
        // A # inside quotes is an ordinary character, though outside them it starts a character
        // code. At 200 characters the line is also far longer than the 64 at which a string was
        // broken in the text test.
        f.CoverPageText()->Add(std::string(200, '#'));
        f.SetShowSendScreen(true);
      },
      [](TovWinFax& f) {
        // The lowest 32-bit integer has no positive counterpart in 32 bits, so a parser that reads
        // the digits first and negates afterwards needs a wider type on the way.
        f.SetTag(INT32_MIN);
        f.SetCoverPageOnly(true);
      },
  };
  for (const auto& setUp : cases) {
    TovWinFax fax(nullptr);
    fax.SetName("ovWinFax1");
    setUp(fax);
    SCOPED_TRACE(Snapshot(fax));
    // component -> text -> binary -> component
    TMemoryStream text, binary;
    text.WriteComponentText(&fax);
    // Writing leaves the position after the text, and the converter reads from the current
    // position, so the stream has to be rewound first. The same holds for the binary stream below.
    text.SetPosition(0);
    vcl::ObjectTextToBinary(text, binary);
    // There are two ways to the binary form, straight from the component and by converting its
    // text. They must agree byte for byte, which is stricter than both loading to equal
    // components.
    EXPECT_EQ(Contents(binary), BinaryOf(fax));
    binary.SetPosition(0);
    TovWinFax read(nullptr);
    binary.ReadComponent(&read);
    EXPECT_EQ(Snapshot(read), Snapshot(fax));
  }
}

// The text stores a single property. Comparing with a new component given the same name and fax
// number shows that the reader neither clears nor invents the values that are not mentioned.
TEST_F(ComponentStreaming, AbsentPropertiesKeepTheirInitialValues) {
  TMemoryStream text;
  Fill(text, "object ovWinFax1: TovWinFax\n  FaxNo = '555'\nend\n");
  TovWinFax read(nullptr);
  text.ReadComponentText(&read);
  TovWinFax expected(nullptr);
  expected.SetName("ovWinFax1");
  expected.SetFaxNo("555");
  EXPECT_EQ(Snapshot(read), Snapshot(expected));
}

// Covers a root with two owned components: the nested text, then a load that creates the root and
// one that fills a root made by the caller.
TEST_F(ComponentStreaming, AHostFormStoresAndLoadsTheComponent) {
  TTestForm host(nullptr);
  host.SetName("Form1");
  // The host owns the component and frees it in its destructor, so the test must not delete it.
  auto* fax = new TovWinFax(&host);
  SetUpExample(*fax);
  auto* second = new TovWinFax(&host);
  second->SetName("ovWinFax2");
  second->SetTag(2);
  EXPECT_EQ(TextOf(host), WithCrLfLineEnds("object Form1: TTestForm\n"
                                           "  object ovWinFax1: TovWinFax\n"
                                           "    CoverPageOnly = False\n"
                                           "    CoverPageText.Strings = (\n"
                                           "      'Dear'\n"
                                           "      'Sir')\n"
                                           "    FaxNo = '555-01-23'\n"
                                           "    Mode = BFT\n"
                                           "    HighResolution = True\n"
                                           "    ShowSendScreen = False\n"
                                           "  end\n"
                                           "  object ovWinFax2: TovWinFax\n"
                                           "    Tag = 2\n"
                                           "    CoverPageOnly = False\n"
                                           "    Mode = Fax\n"
                                           "    HighResolution = False\n"
                                           "    ShowSendScreen = False\n"
                                           "  end\n"
                                           "end\n"));

  // Binary and text, into a new host made from the stored class name and into an existing one.
  TMemoryStream binary;
  binary.WriteComponent(&host);
  binary.SetPosition(0);
  // With a null argument the reader creates the root from the class name in the stream. The caller
  // owns the result, hence the unique_ptr, which also frees the components the root owns.
  std::unique_ptr<vcl::TComponent> made(binary.ReadComponent(nullptr));
  ASSERT_NE(dynamic_cast<TTestForm*>(made.get()), nullptr);
  EXPECT_EQ(Snapshot(*made), Snapshot(host));
  auto* child = dynamic_cast<TovWinFax*>(made->FindComponent("ovWinFax1"));
  ASSERT_NE(child, nullptr);
  // The loaded child must belong to the new root. Otherwise it would not be freed with it, nor be
  // found by name.
  EXPECT_EQ(child->Owner(), made.get());
  EXPECT_EQ(child->CoverPageText()->Text(), "Dear\r\nSir\r\n");

  TMemoryStream text;
  text.WriteComponentText(&host);
  text.SetPosition(0);
  TTestForm existing(nullptr);
  // Given an instance, the reader returns that same instance. It starts without a name and takes
  // Form1 from the stored header, or the snapshots below would differ.
  EXPECT_EQ(text.ReadComponentText(&existing), &existing);
  EXPECT_EQ(Snapshot(existing), Snapshot(host));
}

// Starts from text, checks owners, parents and events on the loaded objects, calls the events, and
// writes the form again to get the same text.
TEST_F(ComponentStreaming, EventsAreBoundByMethodNameAndControlsNest) {
  const std::string stored = WithCrLfLineEnds(
      "object Form1: TTestForm\n"
      "  OnShow = FormShow\n"
      "  object Panel1: TTestControl\n"
      "    Caption = 'Buttons'\n"
      "    object btnDelete: TTestControl\n"
      "      Caption = '&Delete'\n"
      "      Left = 8\n"
      "      OnClick = btnDeleteClick\n"
      "    end\n"
      "  end\n"
      "  object btnClose: TTestControl\n"
      "    Left = 344\n"
      "  end\n"
      "end\n");
  TMemoryStream text;
  Fill(text, stored);
  std::unique_ptr<vcl::TComponent> read(text.ReadComponentText(nullptr));
  auto* form = dynamic_cast<TTestForm*>(read.get());
  ASSERT_NE(form, nullptr);
  auto* panel = dynamic_cast<TTestControl*>(form->FindComponent("Panel1"));
  auto* del = dynamic_cast<TTestControl*>(form->FindComponent("btnDelete"));
  auto* close = dynamic_cast<TTestControl*>(form->FindComponent("btnClose"));
  // The pointers are dereferenced below, so the test has to stop here if a control was not found
  // or has another class.
  ASSERT_TRUE(panel && del && close);
  // Owner and parent differ for a nested control. The root owns btnDelete however deep it stands,
  // while its parent is Panel1, the control around it. btnClose stands directly in the form and so
  // has no parent control.
  EXPECT_EQ(del->Owner(), form);
  EXPECT_EQ(del->Parent(), panel);
  EXPECT_EQ(close->Parent(), nullptr);
  EXPECT_FALSE(close->OnClick());

  // The first call fetches the stored event, the second fires it with the sender as argument. The
  // handlers add to the form's calls, which proves that the names in the text were bound to the
  // methods of this form.
  form->OnShow()(form);
  del->OnClick()(del);
  EXPECT_EQ(form->calls,
            (std::vector<std::string>{"FormShow from the form", "btnDeleteClick from btnDelete"}));
  // Getting the same text back needs the reverse of both steps: methods turned into names again,
  // and controls written inside their parent although the form owns them.
  EXPECT_EQ(TextOf(*form), stored);
}

// An event is stored as a bare method name, which the reader looks up in the root being loaded. A
// handler on another object would silently be bound to the wrong one, so the writer refuses it and
// names the property.
TEST_F(ComponentStreaming, AnEventOfAnotherObjectIsNotStored) {
  TTestForm form(nullptr), other(nullptr);
  form.SetName("Form1");
  auto* button = new TTestControl(&form);
  button->SetName("Button1");
  vcl::TNotifyEvent event;
  // An event is a pair of object and published method. Here the method is a valid one of the right
  // class, and just the object is not the form being written.
  event.Method = {&other, vcl::FindMethod(TTestForm::StaticClassInfo, "FormShow")};
  button->SetOnClick(event);
  const std::string error = MessageOf<vcl::EWriteError>([&] { TextOf(form); }, "written");
  EXPECT_TRUE(Holds(error, "OnClick")) << error;
}

TEST_F(ComponentStreaming, AnEventPassesReferenceParametersThrough) {
  TTestForm form(nullptr);
  streaming_test::TKeyEvent event;
  event.Method = {&form, vcl::FindMethod(TTestForm::StaticClassInfo, "KeyDown")};
  // The handler records the 13 it received and sets the key to 0. Had the argument been copied on
  // its way through the event, the variable here would still be 13.
  int key = 13;
  event(&form, key);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(form.calls, std::vector<std::string>{"KeyDown 13"});
}

// Setting Method by hand does not compare parameters, unlike binding by name in a read, which
// refuses such a method. The check then falls to the call, which must throw before the handler
// runs, as the empty list of calls shows.
TEST_F(ComponentStreaming, AnEventCalledWithOtherParametersRefuses) {
  TTestForm form(nullptr);
  vcl::TNotifyEvent event;
  event.Method = {&form, vcl::FindMethod(TTestForm::StaticClassInfo, "Resized")};
  EXPECT_THROW(event(&form), vcl::EInvalidCast);
  EXPECT_TRUE(form.calls.empty());
}

// Takes sets through the text and binary forms, among them a set left at its default, which is
// omitted, and an empty one, which is not.
TEST_F(ComponentStreaming, SetsAreWrittenAsTheVclWritesThem) {
  struct Case {
    const char* name;
    std::function<void(TTestLabel&)> setUp;
    const char* text;
  };
  // Anchors defaults to [akLeft, akTop]; Font.Style declares no default, so [] is written.
  const Case cases[] = {
      {"a new label", [](TTestLabel&) {},
       "object Label1: TTestLabel\n"
       "  Font.Style = []\n"
       "end\n"},
      {"elements in ordinal order, whatever order they were added in",
       [](TTestLabel& l) {
         // Added as bottom, left, right but expected as akLeft, akRight, akBottom: a set keeps no
         // order of insertion, so the text depends on its contents alone.
         l.SetAnchors({TAnchorKind::akBottom, TAnchorKind::akLeft, TAnchorKind::akRight});
         l.Font()->SetName("Arial");
         l.Font()->SetStyle(TFontStyles{TFontStyle::fsStrikeOut}.Include(TFontStyle::fsBold));
       },
       "object Label1: TTestLabel\n"
       "  Anchors = [akLeft, akRight, akBottom]\n"
       "  Font.Name = 'Arial'\n"
       "  Font.Style = [fsBold, fsStrikeOut]\n"
       "end\n"},
      {"an empty set that is not the default", [](TTestLabel& l) { l.SetAnchors({}); },
       "object Label1: TTestLabel\n"
       "  Anchors = []\n"
       "  Font.Style = []\n"
       "end\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTestLabel label(nullptr);
    label.SetName("Label1");
    c.setUp(label);
    EXPECT_EQ(TextOf(label), WithCrLfLineEnds(c.text));
    // text -> binary -> component, and back to the same text
    TMemoryStream text, binary;
    Fill(text, WithCrLfLineEnds(c.text));
    vcl::ObjectTextToBinary(text, binary);
    EXPECT_EQ(Contents(binary), BinaryOf(label));
    binary.SetPosition(0);
    TTestLabel read(nullptr);
    binary.ReadComponent(&read);
    EXPECT_EQ(Snapshot(read), Snapshot(label));
  }
}

TEST_F(ComponentStreaming, ASetInTheExactBytesOfTheBinaryForm) {
  TTestLabel label(nullptr);
  label.SetName("Label1");
  // Empty differs from the default of left and top, so it has to be written: the set's tag
  // followed at once by the closing empty string.
  label.SetAnchors({});
  // Given as italic, bold but stored as fsBold, fsItalic, in the order of their ordinals.
  label.Font()->SetStyle({TFontStyle::fsItalic, TFontStyle::fsBold});
  // A set is its tag, its elements as short strings, then an empty one.
  const std::string expected = "TPF0" + Short("TTestLabel") + Short("Label1") +    //
                               Short("Anchors") + Tag(TValueType::vaSet) + kEnd +  //
                               Short("Font.Style") + Tag(TValueType::vaSet) +      //
                               Short("fsBold") + Short("fsItalic") + kEnd +        //
                               kEnd + kEnd;
  EXPECT_EQ(BinaryOf(label), expected);

  TMemoryStream binary;
  Fill(binary, expected);
  TTestLabel read(nullptr);
  binary.ReadComponent(&read);
  // A new label already has left and top anchored. The reader must replace the set, since adding
  // the stored elements to the present ones would leave those two in place.
  EXPECT_EQ(read.Anchors(), TAnchors{});
  EXPECT_EQ(read.Font()->Style(), (TFontStyles{TFontStyle::fsBold, TFontStyle::fsItalic}));
}

// Element names match without regard to case, and naming one twice, as with fsUnderline here, is
// the same as naming it once.
TEST_F(ComponentStreaming, SetElementsAreReadInAnyOrderAndCase) {
  TMemoryStream text;
  Fill(text,
       "object Label1: TTestLabel\n"
       "  Anchors = [AKBOTTOM, akTop]\n"
       "  Font.Style = [fsUnderline, fsbold, fsUnderline]\n"
       "end\n");
  TTestLabel read(nullptr);
  text.ReadComponentText(&read);
  EXPECT_EQ(read.Anchors(), (TAnchors{TAnchorKind::akTop, TAnchorKind::akBottom}));
  EXPECT_EQ(read.Font()->Style(), (TFontStyles{TFontStyle::fsBold, TFontStyle::fsUnderline}));
}

TEST_F(ComponentStreaming, ASetHoldingNoValueOfItsTypeIsNotWritten) {
  TTestLabel label(nullptr);
  label.SetName("Label1");
  // The mask has bits 0 and 4 set. TFontStyle has four values, ordinals 0 to 3, so bit 0 is fsBold
  // and bit 4 has no name to write. FromMask accepts it, and the fault shows up when the set is
  // written.
  label.Font()->SetStyle(TFontStyles::FromMask(0b10001));
  EXPECT_EQ(MessageOf<vcl::EWriteError>([&] { TextOf(label); }, "written"),
            "Error writing Font.Style: the set holds the ordinal 4, which is not a value of "
            "TFontStyle");
  // An ordinal of 64 is refused while the set is being built, earlier than the 4 above, which got
  // in through the mask.
  EXPECT_THROW(TFontStyles{static_cast<TFontStyle>(64)}, vcl::ERangeError);
}

// A read that fails changes nothing: not the properties, not the components owned.
TEST_F(ComponentStreaming, AFailedReadLeavesTheTargetAsItWas) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> message;  // parts the message holds
  };
  auto host = [](const std::string& body) {
    return "object Host: TTestForm\n"
           "  OnShow = FormShow\n"
           "  object ovWinFax1: TovWinFax\n"
           "    FaxNo = '555'\n"
           "    CoverPageText.Strings = (\n"
           "      'new')\n"
           "  end\n" +
           body + "end\n";
  };
  // The position names the place at fault: the property name if it is unknown, the value if that
  // does not fit, the object if its class or name is wrong. In "    FaxNo = 12" the name starts at
  // column 5 and the value at column 13.
  const Case cases[] = {
      {"unknown property",
       host("  object ovWinFax2: TovWinFax\n    FaxNumber = '1'\n  end\n"),
       {"ovWinFax2.FaxNumber", "line 9, column 5", "TovWinFax has no property FaxNumber"}},
      {"integer for a string",
       host("  object ovWinFax2: TovWinFax\n    FaxNo = 12\n  end\n"),
       {"ovWinFax2.FaxNo", "line 9, column 13", "expected a string, found an integer"}},
      {"string for a Boolean",
       host("  object ovWinFax2: TovWinFax\n    HighResolution = 'yes'\n  end\n"),
       {"ovWinFax2.HighResolution", "line 9, column 22", "identifier of Boolean"}},
      {"unknown mode",
       host("  object ovWinFax2: TovWinFax\n    Mode = Telex\n  end\n"),
       {"ovWinFax2.Mode", "line 9, column 12", "Telex is not a value of TfxMode (Fax, BFT)"}},
      {"a tag beyond 32 bits",
       host("  object ovWinFax2: TovWinFax\n    Tag = 4294967296\n  end\n"),
       {"ovWinFax2.Tag", "line 9, column 11", "out of the range"}},
      {"a value for the list itself",
       host("  object ovWinFax2: TovWinFax\n    CoverPageText = 'x'\n  end\n"),
       {"ovWinFax2.CoverPageText", "line 9, column 21", "takes no value"}},
      {"integers for the lines",
       host("  object ovWinFax2: TovWinFax\n    CoverPageText.Strings = (\n      1)\n  end\n"),
       {"ovWinFax2.CoverPageText.Strings", "line 10, column 7", "expected a string"}},
      {"unknown class",
       host("  object Thing1: TNoSuchThing\n  end\n"),
       {"Thing1", "line 8, column 3", "class TNoSuchThing not found"}},
      {"a name used twice",
       host("  object ovWinFax1: TovWinFax\n  end\n"),
       {"ovWinFax1", "line 8, column 3", "already exists"}},
      {"a name already owned",
       host("  object existing: TovWinFax\n  end\n"),
       {"existing", "line 8, column 3", "already exists"}},
      {"an unpublished method",
       host("  object Button1: TTestControl\n    OnClick = ButtonClick\n  end\n"),
       {"Button1.OnClick", "line 9, column 15", "TTestForm has no published method ButtonClick"}},
      {"a method with other parameters",
       host("  object Button1: TTestControl\n    OnClick = Resized\n  end\n"),
       {"Button1.OnClick", "line 9, column 15", "does not take the parameters of OnClick"}},
      {"a set element of another type",
       host("  object Label1: TTestLabel\n    Font.Style = [fsBold, akTop]\n  end\n"),
       {"Label1.Font.Style", "line 9, column 18",
        "akTop is not a value of TFontStyle (fsBold, fsItalic, fsUnderline, fsStrikeOut)"}},
      {"an identifier for a set",
       host("  object Label1: TTestLabel\n    Anchors = akLeft\n  end\n"),
       {"Label1.Anchors", "line 9, column 15",
        "expected a set of TAnchorKind, found an identifier"}},
      {"another class at the root",
       "object Host: TovWinFax\nend\n",
       {"Host", "line 1, column 1", "holds a TovWinFax, not a TTestForm"}},
      {"malformed text",
       host("  object ovWinFax2: TovWinFax\n    FaxNo = '555\n  end\n"),
       {"line 9, column 13", "property FaxNo", "does not end on its line"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTestForm target(nullptr);
    // The target differs from a new form in its name, its tag and an owned component, so that
    // overwriting any of them would show. The case of a name already owned also relies on the
    // component being called existing.
    target.SetName("Target");
    target.SetTag(3);
    auto* existing = new TovWinFax(&target);
    existing->SetName("existing");
    existing->SetFaxNo("keep");
    existing->CoverPageText()->Add("keep");
    const std::string before = Snapshot(target);

    TMemoryStream text;
    Fill(text, c.text);
    // The base class is caught because the cases fail with different exception types, such as a
    // class not found and a parser error.
    const std::string error =
        MessageOf<vcl::Exception>([&] { text.ReadComponentText(&target); }, "read");
    EXPECT_TRUE(HoldsAll(error, c.message));
    EXPECT_EQ(Snapshot(target), before);
    // The position goes back to where the read began, so the caller can try the same stream again.
    EXPECT_EQ(text.Position(), 0);
  }
}

// A Name property may take a name the instance's owner, or the instance, already holds: a fresh
// component cannot show that, so it is checked before anything changes, in either form.
TEST_F(ComponentStreaming, ANameAlreadyTakenFailsBeforeAnythingChanges) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> message;
  };
  // The names differ from the ones taken in case alone, NEIGHBOUR against Neighbour, since
  // component names are compared without regard to it. In both cases a valid OnShow stands before
  // the fault and must not be applied.
  const Case cases[] = {
      {"the root renamed to a name its owner holds",
       "object Host: TTestForm\n  OnShow = FormShow\n  Name = 'NEIGHBOUR'\nend\n",
       {"Host.Name", "line 3, column 10", "component named NEIGHBOUR already exists"}},
      {"a child renamed to a name the instance holds",
       "object Host: TTestForm\n  OnShow = FormShow\n  object ovWinFax2: TovWinFax\n"
       "    FaxNo = '1'\n    Name = 'Existing'\n  end\nend\n",
       {"ovWinFax2.Name", "line 5, column 12", "component named Existing already exists"}},
  };
  for (const Case& c : cases) {
    for (const bool binary : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (binary ? ", binary" : ", text"));
      // One owner holds the target and its neighbour, so a single snapshot of it covers the
      // renamed root as well as the components around it.
      vcl::TComponent world(nullptr);
      (new vcl::TComponent(&world))->SetName("Neighbour");
      auto* target = new TTestForm(&world);
      target->SetName("Target");
      (new TovWinFax(target))->SetName("existing");
      const std::string before = Snapshot(world);

      TMemoryStream stream;
      Fill(stream, binary ? testing_support::TextToBinary(c.text) : c.text);
      const std::string error = MessageOf<vcl::EReadError>(
          [&] { binary ? stream.ReadComponent(target) : stream.ReadComponentText(target); },
          "read");
      // The binary form has no lines or columns, so the middle part of the message is swapped for
      // a byte offset. This relies on the parts being listed as path, position, reason.
      EXPECT_TRUE(HoldsAll(
          error, binary ? std::vector<std::string>{c.message[0], "byte offset", c.message[2]}
                        : c.message));
      EXPECT_EQ(Snapshot(world), before);
    }
  }
}

// An object's header holds its name in at most 255 bytes: a Name property longer than that is
// refused where it stands, in either form, so that whatever is read can be written again.
TEST_F(ComponentStreaming, ANameLongerThanTheHeaderHoldsIsRefused) {
  // The header carries a short name and the Name property replaces it, so the long name reaches
  // the reader as an ordinary string value, which may exceed 255 bytes.
  auto text = [](size_t length) {
    return "object Host: TTestForm\n  OnShow = FormShow\n  object ovWinFax2: TovWinFax\n"
           "    Name = '" +
           std::string(length, 'n') + "'\n  end\nend\n";
  };
  for (const bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    auto form = [&](size_t length) {
      return binary ? testing_support::TextToBinary(text(length)) : text(length);
    };
    TTestForm target(nullptr);
    const std::string before = Snapshot(target);
    TMemoryStream stream;
    // 256 is the first length that a length byte cannot hold, and 255 below is the last that it
    // can, so the two reads test the limit from both sides.
    Fill(stream, form(256));
    const std::string error = MessageOf<vcl::EReadError>(
        [&] { binary ? stream.ReadComponent(&target) : stream.ReadComponentText(&target); },
        "read");
    EXPECT_TRUE(HoldsAll(error, {"ovWinFax2.Name", binary ? "byte offset" : "line 4, column 12",
                                 "a component name of 256 bytes is longer than 255"}));
    EXPECT_EQ(Snapshot(target), before);

    // The same target is used again on purpose: the failed read left it empty, so exactly one
    // component is expected after this one.
    Fill(stream, form(255));
    binary ? stream.ReadComponent(&target) : stream.ReadComponentText(&target);
    ASSERT_EQ(target.ComponentCount(), 1);
    EXPECT_EQ(target.Components(0)->Name(), std::string(255, 'n'));
    // Written in the object's header, where it came from.
    EXPECT_TRUE(Holds(BinaryOf(target), "TovWinFax" + Short(std::string(255, 'n'))));
  }
}

// A form whose constructor makes its own label: a stored form refers to it as inherited.
class TFormWithLabel : public vcl::TComponent {
 public:
  // Declared here and defined below the class, because the definition names a function that
  // creates the complete type.
  static const vcl::TClassInfo StaticClassInfo;
  const vcl::TClassInfo& ClassInfo() const override { return StaticClassInfo; }
  // The label exists as soon as the form is constructed, before anything is read. The form owns it
  // and frees it.
  explicit TFormWithLabel(vcl::TComponent* owner) : TComponent(owner) {
    (new TTestLabel(this))->SetName("Label1");
  }
};
// constinit makes the compiler insist on constant initialization, so the info is ready before any
// dynamic initializer or registration can use it. The last member lets the reader make an instance
// of the class.
constinit const vcl::TClassInfo TFormWithLabel::StaticClassInfo{
    "TFormWithLabel", &vcl::TComponent::StaticClassInfo, {}, vcl::NewInstanceOf<TFormWithLabel>};

TEST_F(ComponentStreaming, AnInheritedComponentKeepsItsOwnNameButTakesNoOther) {
  // The class is local to this test, so the fixture's registration does not include it. It is not
  // unregistered afterwards, which is harmless as the info is static.
  vcl::RegisterClass(TFormWithLabel::StaticClassInfo);
  // The word inherited makes the reader look for the Label1 that the constructor made and not
  // create a second one. Tag stands ahead of it, so a failed read that had already applied it
  // would show in the snapshot.
  auto text = [](const std::string& name) {
    return "object Host: TFormWithLabel\n  Tag = 5\n  inherited Label1: TTestLabel\n"
           "    Name = '" +
           name + "'\n  end\nend\n";
  };
  TFormWithLabel target(nullptr);
  (new vcl::TComponent(&target))->SetName("Other");
  const std::string before = Snapshot(target);
  TMemoryStream stream;
  // OTHER clashes with the component Other, though the case differs.
  Fill(stream, text("OTHER"));
  const std::string error = MessageOf<vcl::EReadError>([&] { stream.ReadComponentText(&target); });
  EXPECT_TRUE(HoldsAll(error, {"Label1.Name", "line 4, column 12", "named OTHER already exists"}));
  EXPECT_EQ(Snapshot(target), before);

  // label1 also matches a name in use, but that one is the label's own, so the rename is allowed
  // and changes just the case.
  Fill(stream, text("label1"));
  stream.ReadComponentText(&target);
  EXPECT_EQ(target.Tag(), 5);
  // The lookup ignores case and finds the label under its former spelling, while Name returns the
  // new one.
  EXPECT_EQ(target.FindComponent("Label1")->Name(), "label1");
}

TEST_F(ComponentStreaming, AFailedBinaryReadNamesTheOffsetAndChangesNothing) {
  TTestForm source(nullptr);
  source.SetName("Source");
  // The form owns the component and frees it, so no pointer to it needs to be kept.
  SetUpExample(*new TovWinFax(&source));
  const std::string good = BinaryOf(source);

  std::string absurd = good;
  // The FaxNo string becomes a long string whose length runs far past the end.
  const size_t at = absurd.find(Short("FaxNo")) + 6;
  // The search above finds the length byte and the five letters of FaxNo, so six bytes further on
  // stands the tag of its value. That one byte is replaced by the long string tag and a length in
  // little-endian order: FF FF FF 7F is 0x7FFFFFFF, or 2147483647. The reader must compare it with
  // the bytes left before it allocates or reads.
  absurd.replace(at, 1, Tag(TValueType::vaLString) + std::string("\xFF\xFF\xFF\x7F", 4));

  struct Case {
    const char* name;
    std::string bytes;
    std::string part;
  };
  // The first case loses the closing markers at the end, with the property values still complete.
  // The last one puts 0x15, which is 21, in place of the tag of the FaxNo value.
  const Case cases[] = {
      {"cut short", good.substr(0, good.size() - 3), "the data ends inside"},
      {"an absurd length", absurd, "length 2147483647 of a string runs past the end"},
      {"an unknown value tag", good.substr(0, at) + "\x15" + good.substr(at + 1),
       "unknown value type 21"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTestForm target(nullptr);
    target.SetTag(3);
    const std::string before = Snapshot(target);
    TMemoryStream stream;
    Fill(stream, c.bytes);
    const std::string error =
        MessageOf<vcl::EReadError>([&] { stream.ReadComponent(&target); }, "read");
    EXPECT_TRUE(HoldsAll(error, {"byte offset", c.part}));
    EXPECT_EQ(Snapshot(target), before);
  }
}

// This test does without the fixture because it changes the registry itself, and it must register
// the classes again after taking one out.
TEST(ClassRegistry, RegistersByExplicitCallsOnly) {
  streaming_test::RegisterStreamingClasses();
  // Lookup ignores case. GetClass answers null for an unknown name, whereas FindClass throws, as
  // the checks after the removal show.
  EXPECT_EQ(vcl::GetClass("ttestform"), &TTestForm::StaticClassInfo);
  EXPECT_EQ(&vcl::FindClass("TTestControl"), &TTestControl::StaticClassInfo);
  EXPECT_NO_THROW(vcl::RegisterClass(TTestForm::StaticClassInfo));

  // The name differs from TTestForm in case alone, so it counts as the same name with another
  // class info, and that is refused. It is static because the registry works with pointers to
  // class infos.
  static constexpr vcl::TClassInfo kImpostor{"TTESTFORM", &vcl::TComponent::StaticClassInfo, {}};
  EXPECT_THROW(vcl::RegisterClass(kImpostor), vcl::EFilerError);

  vcl::UnRegisterClass(TTestForm::StaticClassInfo);
  EXPECT_EQ(vcl::GetClass("TTestForm"), nullptr);
  EXPECT_THROW(vcl::FindClass("TTestForm"), vcl::EClassNotFound);
  TMemoryStream text;
  Fill(text, "object Form1: TTestForm\nend\n");
  // Without an instance the reader has to look up the class, which is no longer registered.
  EXPECT_THROW(text.ReadComponentText(nullptr), vcl::EClassNotFound);
  streaming_test::RegisterStreamingClasses();
  // The stream is not filled again: the failed read put its position back, so the same text can
  // now be read.
  std::unique_ptr<vcl::TComponent> read(text.ReadComponentText(nullptr));
  EXPECT_STREQ(read->ClassName(), "TTestForm");
  EXPECT_EQ(read->Name(), "Form1");
}

TEST_F(ComponentStreaming, BinaryFormFilesWithTheirResourceHeader) {
  TTestForm host(nullptr);
  host.SetName("Form1");
  SetUpExample(*new TovWinFax(&host));
  const auto path = std::filesystem::temp_directory_path() / "faxbridge-streaming-test.dfm";
  vcl::WriteComponentResFile(path.string(), &host);

  const std::string bytes = testing_support::ReadFileBytes(path);
  const std::string body = BinaryOf(host);
  // The file is the plain binary form behind a resource header, which carries the class name in
  // capitals and the size of the form in bytes, without the header's own length.
  EXPECT_EQ(bytes, ResourceHeader("TTESTFORM", static_cast<std::uint32_t>(body.size())) + body);

  TTestForm read(nullptr);
  vcl::ReadComponentResFile(path.string(), &read);
  EXPECT_EQ(Snapshot(read), Snapshot(host));
  // Besides tidying up, removing the file sets up the last check, where opening a missing file
  // must fail.
  std::filesystem::remove(path);
  EXPECT_THROW(vcl::ReadComponentResFile(path.string(), &read), vcl::EFOpenError);
}

// A form is read from the stream's position: from memory in place, from any other stream through
// a copy, alike. The stream is left after the form, or where it was when the read fails.
TEST_F(ComponentStreaming, AFormIsReadFromTheStreamsPositionWhateverTheStream) {
  TovWinFax fax(nullptr);
  SetUpExample(fax);
  const std::string text = TextOf(fax), binary = BinaryOf(fax);
  // These four bytes put the start of the form at position 4, so a reader that began at 0 would
  // meet them and fail.
  const std::string junk = "junk";
  const testing_support::ScratchFolder folder("streaming-position");
  struct Case {
    const char* name;
    std::string bytes;
    bool asText;
    std::int64_t endsAt;  // -1: the read fails
  };
  // A text form has to be the last thing in its stream, so a single x after it is an error. A
  // binary form closes with its own markers, so the reader stops there and leaves the xy unread.
  const Case cases[] = {
      {"a text form", junk + text, true, static_cast<std::int64_t>((junk + text).size())},
      {"a text form with text after it", junk + text + "x", true, -1},
      {"a binary form, bytes after it", junk + binary + "xy", false,
       static_cast<std::int64_t>((junk + binary).size())},
  };
  for (const Case& c : cases) {
    const auto path = folder.Path() / "form";
    testing_support::WriteFileBytes(path, c.bytes);
    TMemoryStream memory;
    Fill(memory, c.bytes);
    // The view points into the bytes of the table, which outlive this stream.
    vcl::TReadOnlyMemoryStream readOnly(
        {reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()});
    // The file stream is declared inside the loop, so it is closed before the next case writes to
    // the same path.
    vcl::TFileStream file(path.string(), vcl::fmOpenRead);
    const std::pair<const char*, vcl::TStream*> streams[] = {
        {"memory", &memory}, {"read-only memory", &readOnly}, {"file", &file}};
    for (const auto& [kind, where] : streams) {
      // The lambda below captures this plain pointer, as C++17 did not allow a lambda to capture a
      // structured binding.
      vcl::TStream* stream = where;
      SCOPED_TRACE(std::string(c.name) + " in a " + kind + " stream");
      stream->SetPosition(static_cast<std::int64_t>(junk.size()));
      TovWinFax read(nullptr);
      auto readIt = [&] {
        if (c.asText)
          stream->ReadComponentText(&read);
        else
          stream->ReadComponent(&read);
      };
      if (c.endsAt < 0) {
        EXPECT_THROW(readIt(), vcl::EParserError);
        // The position returns to 4, where the read began, and not to the start of the stream.
        EXPECT_EQ(stream->Position(), static_cast<std::int64_t>(junk.size()));
        continue;
      }
      readIt();
      EXPECT_EQ(Snapshot(read), Snapshot(fax));
      // For the binary case this is the end of the form, two bytes before the end of the stream. A
      // reader working on a copy has to move the original stream on by what it used, not by what
      // it copied.
      EXPECT_EQ(stream->Position(), c.endsAt);
    }
  }
}

}  // namespace
