// The type each published property names: one object per type, defined by the module that owns
// it, so that a designer matches a property's type by address.
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include <faxbridge/OvWinFax.h>
#include <vcl/Classes.h>

#include "StreamingClasses.h"

namespace {

// Each row is looked up by name, then its type is compared by address before its name and kind, so
// a second descriptor with the same name and kind would still fail.
TEST(TypeInfo, EachPropertyNamesTheTypeItHolds) {
  struct Case {
    const vcl::TClassInfo& owner;
    const char* property;
    // Classes, sets, enumerations, event signatures and simple types are all reached through this
    // one base pointer, so a single table covers them.
    const vcl::TTypeInfo* type;
    const char* typeName;
  };
  const Case cases[] = {
      {faxbridge::TovWinFax::StaticClassInfo, "Tag", &vcl::kIntegerType, "Integer"},
      {faxbridge::TovWinFax::StaticClassInfo, "FaxNo", &vcl::kAnsiStringType, "AnsiString"},
      {faxbridge::TovWinFax::StaticClassInfo, "CoverPageText", &vcl::TStrings::StaticClassInfo,
       "TStrings"},
      {faxbridge::TovWinFax::StaticClassInfo, "Mode", &faxbridge::kTfxModeType, "TfxMode"},
      {faxbridge::TovWinFax::StaticClassInfo, "HighResolution", &vcl::kBooleanType, "Boolean"},
      {streaming_test::TTestControl::StaticClassInfo, "OnClick", &vcl::kNotifyEventSignature,
       "TNotifyEvent"},
      {streaming_test::TTestLabel::StaticClassInfo, "Anchors", &streaming_test::kAnchorsType,
       "TAnchors"},
      {streaming_test::TTestLabel::StaticClassInfo, "Font",
       &streaming_test::TTestFont::StaticClassInfo, "TTestFont"},
      {streaming_test::TTestLabel::StaticClassInfo, "OnResize",
       &streaming_test::kResizeEventSignature, "TResizeEvent"},
      {streaming_test::TTestFont::StaticClassInfo, "Style", &streaming_test::kFontStylesType,
       "TFontStyles"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    const vcl::TPropInfo* p = vcl::GetPropInfo(c.owner, c.property);
    // Ends the whole test at the first property not found, since the lines below dereference the
    // pointer; later rows then go unchecked.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->PropType, c.type);
    EXPECT_STREQ(p->PropType->Name, c.typeName);
    // The kind is held both by the property and by its type, and the two must agree.
    EXPECT_EQ(p->PropType->Kind, p->Kind);
  }
  // The table checks the set's own descriptor; this checks that it leads on to the descriptor of
  // its elements.
  EXPECT_EQ(streaming_test::kFontStylesType.ElementType, &streaming_test::kFontStyleType);
}

TEST(TypeInfo, APropertyOrMethodIsFoundByItsNameInAnyCaseOfAToZOnly) {
  const vcl::TClassInfo& fax = faxbridge::TovWinFax::StaticClassInfo;
  const vcl::TPropInfo* faxNo = vcl::GetPropInfo(fax, "FaxNo");
  ASSERT_NE(faxNo, nullptr);
  // Comparing pointers shows that each spelling finds the very same entry, not merely one with an
  // equal name.
  for (const char* name : {"faxno", "FAXNO", "fAxNo"})
    EXPECT_EQ(vcl::GetPropInfo(fax, name), faxNo);
  // Inherited from TComponent.
  EXPECT_STREQ(vcl::GetPropInfo(fax, "NAME")->Name, "Name");
  // Near misses: empty, a prefix, one letter too many, a zero for the letter o, a space, and the
  // byte 0xC1. That byte is 0x41, 'A', with the high bit set, so a comparison that dropped the bit
  // would take it for FaxNo.
  for (const char* name : {"", "Fax", "FaxNoX", "FaxN0", "Fax No", "F\xC1xNo"})
    EXPECT_EQ(vcl::GetPropInfo(fax, name), nullptr) << name;
  // A name with a NUL inside is not the name before it.
  EXPECT_EQ(vcl::GetPropInfo(fax, std::string_view("FaxNo\0X", 7)), nullptr);

  const vcl::TMethodInfo* show =
      vcl::FindMethod(streaming_test::TTestForm::StaticClassInfo, "FormShow");
  ASSERT_NE(show, nullptr);
  EXPECT_EQ(vcl::FindMethod(streaming_test::TTestForm::StaticClassInfo, "formSHOW"), show);
  // A name one letter short must not match as a prefix.
  EXPECT_EQ(vcl::FindMethod(streaming_test::TTestForm::StaticClassInfo, "FormSho"), nullptr);
}

// The C++ type alone picks the descriptor: two bytes give SmallInt when signed and Word when
// unsigned.
TEST(TypeInfo, AnIntegerPropertyIsTypedByItsWidthAndSign) {
  using vcl::detail::IntegerTypeOf;
  EXPECT_EQ(IntegerTypeOf<std::int8_t>(), &vcl::kShortIntType);
  EXPECT_EQ(IntegerTypeOf<std::int16_t>(), &vcl::kSmallIntType);
  EXPECT_EQ(IntegerTypeOf<std::int32_t>(), &vcl::kIntegerType);
  EXPECT_EQ(IntegerTypeOf<std::int64_t>(), &vcl::kInt64Type);
  EXPECT_EQ(IntegerTypeOf<std::uint8_t>(), &vcl::kByteType);
  EXPECT_EQ(IntegerTypeOf<std::uint16_t>(), &vcl::kWordType);
  EXPECT_EQ(IntegerTypeOf<std::uint32_t>(), &vcl::kCardinalType);
}

}  // namespace
