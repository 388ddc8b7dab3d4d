// The letter on an app's placeholder icon.
#include "ui/IconLetter.h"

#include <gtest/gtest.h>

using namespace kestu;

namespace {

struct LetterCase {
    const char *name;
    const char *letter;
};

class PlaceholderLetter : public ::testing::TestWithParam<LetterCase> {};

TEST_P(PlaceholderLetter, FirstCharacterWithoutTheFamilyWord)
{
    EXPECT_EQ(IconLetter::of(QString::fromUtf8(GetParam().name)), QString::fromUtf8(GetParam().letter))
        << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Table, PlaceholderLetter,
                         ::testing::Values(LetterCase{"vuzo", "V"},              // no family word: its own first letter
                                           LetterCase{"Kestu Vuzo", "V"},        // the letter after the family word
                                           LetterCase{"KestuNote", "N"},         //
                                           LetterCase{"Lille Kestu", "L"},       //
                                           LetterCase{"Kestu Kestu Ærø", "Æ"},   // every occurrence goes
                                           LetterCase{"kestu ting", "K"},        // the word is matched as written
                                           LetterCase{"éclair", "É"},            //
                                           LetterCase{"𝒳 Kestu", "𝒳"},           // a character outside the BMP stays whole
                                           LetterCase{"Kestu", "K"},             // nothing but the family word
                                           LetterCase{"", ""}));

} // namespace
