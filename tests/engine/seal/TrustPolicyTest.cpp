// The trust policy's requirement texts, and the small requirement language they are
// written in.
#include "seal/Requirement.h"
#include "seal/TrustPolicy.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace kestu;

namespace {

TEST(TrustPolicy, KestuRequiresTheTeamsDeveloperIdAndNotarisation)
{
    const TrustPolicy policy = TrustPolicy::kestu();
    EXPECT_EQ(policy.teamID, QStringLiteral("Q7XK2M9D4R"));
    EXPECT_TRUE(policy.requireNotarization);
    const QString text = policy.requirement();
    // The clauses are joined with " and ", and the team is quoted. The `notarized` clause comes
    // last because requireNotarization is true.
    EXPECT_EQ(text, QStringLiteral("anchor apple generic and certificate 1[field.1.2.840.113635.100.6.2.6] exists"
                                   " and certificate leaf[field.1.2.840.113635.100.6.1.13] exists"
                                   " and certificate leaf[subject.OU] = \"Q7XK2M9D4R\" and notarized"));
    // Pins the exact length of the whole text as well as its content.
    EXPECT_EQ(text.size(), 200);
}

TEST(TrustPolicy, WithoutNotarisationOnlyTheTeamIsAsked)
{
    // With notarisation off, only the anchor clause and the team clause remain.
    EXPECT_EQ(TrustPolicy(QStringLiteral("ABCDE12345"), false).requirement(),
              QStringLiteral("anchor apple generic and certificate leaf[subject.OU] = \"ABCDE12345\""));
}

TEST(TrustPolicy, TeamIsInsertedUnescaped)
{
    // The quote inside the team comes out as is, so the text ends with = "A"B".
    EXPECT_TRUE(TrustPolicy(QStringLiteral("A\"B"), false).requirement().endsWith(QStringLiteral("= \"A\"B\"")));
}

TEST(TrustPolicy, EqualityAndHashCoverBothFields)
{
    const TrustPolicy a(QStringLiteral("T1"), true);
    EXPECT_EQ(a, TrustPolicy(QStringLiteral("T1"), true));
    EXPECT_NE(a, TrustPolicy(QStringLiteral("T1"), false));
    EXPECT_NE(a, TrustPolicy(QStringLiteral("T2"), true));
    // Equal policies must hash equally. Policies that differ in only one field must compare
    // unequal.
    EXPECT_EQ(qHash(a), qHash(TrustPolicy(QStringLiteral("T1"), true)));
    const QSet<TrustPolicy> policies{a, TrustPolicy(QStringLiteral("T1"), false), TrustPolicy(QStringLiteral("T2"), true),
                                     TrustPolicy(QStringLiteral("T1"), true)};
    // Four inserts with one repeat of `a` leave three distinct policies.
    EXPECT_EQ(policies.size(), 3);
}

TEST(Requirement, CompilesBothPolicyTexts)
{
    using Kind = Requirement::Clause::Kind;
    const auto strict = Requirement::compile(TrustPolicy::kestu().requirement());
    ASSERT_TRUE(strict.has_value());
    // "certificate 1" becomes index 1 and "leaf" becomes index 0. `text` holds the field's dotted
    // number, or the team for certificateUnit; clauses that carry no value leave it empty.
    const QList<Requirement::Clause> expected{
        {Kind::anchorAppleGeneric, 0, {}},
        {Kind::certificateField, 1, QStringLiteral("1.2.840.113635.100.6.2.6")},
        {Kind::certificateField, 0, QStringLiteral("1.2.840.113635.100.6.1.13")},
        {Kind::certificateUnit, 0, QStringLiteral("Q7XK2M9D4R")},
        {Kind::notarized, 0, {}},
    };
    EXPECT_EQ(strict->clauses, expected);
    const auto loose = Requirement::compile(TrustPolicy(QStringLiteral("Q7XK2M9D4R"), false).requirement());
    ASSERT_TRUE(loose.has_value());
    // The text without notarisation compiles to two clauses: the anchor clause and the team
    // clause.
    EXPECT_EQ(loose->clauses.size(), 2);
}

TEST(Requirement, CountsCertificatesFromTheLeafOrNamesTheRoot)
{
    const auto compiled = Requirement::compile(
        QStringLiteral("certificate root[field.2.25.1] exists and certificate 2[subject.OU] = \"a b\""));
    ASSERT_TRUE(compiled.has_value());
    ASSERT_EQ(compiled->clauses.size(), 2);
    // "root" maps to the Clause::root constant, while a number is kept as the index counted from
    // the leaf.
    EXPECT_EQ(compiled->clauses[0].certificate, Requirement::Clause::root);
    EXPECT_EQ(compiled->clauses[1].certificate, 2);
    // The quoted value is stored without its quotes, and its inner space is kept.
    EXPECT_EQ(compiled->clauses[1].text, QStringLiteral("a b"));
}

class RequirementRejects : public ::testing::TestWithParam<const char *> {};

TEST_P(RequirementRejects, TextOutsideTheLanguage)
{
    EXPECT_FALSE(Requirement::compile(QString::fromUtf8(GetParam())).has_value()) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RequirementRejects,
    ::testing::Values("", "   ", "anchor apple", "anchor apple generic and", "and notarized",
                      "anchor apple generic or notarized", "notarized notarized", "identifier \"dk.quorelmedia.foo\"",
                      "certificate leaf[subject.CN] = \"x\"", "certificate leaf[subject.OU] exists",
                      "certificate leaf[subject.OU] = x", "certificate leaf[subject.OU] = \"open",
                      "certificate leaf[field.1.2.3] = \"x\"", "certificate leaf[field.1.2.3]",
                      "certificate leaf[field.9.1] exists", "certificate leaf[field.1.02] exists",
                      "certificate -1[field.1.2] exists", "certificate leaf field.1.2 exists",
                      "certificate leaf[subject.OU] = \"A\"B\""));

} // namespace
