/*
 * Checks that a restarted launcher's arguments drop the program path and the -loginLaunch pair,
 * and drop the -sprog pair too only when the restart changes the language.
 */
#include "Relaunch.h"

#include <gtest/gtest.h>

namespace {

TEST(LanguageRestart, PassesOnTheRunsArgumentsButNotWhatTheRestartOverrules)
{
    const QStringList run{"/x/Kestulauncher", "-katalog", "/k.json", "-sprog", "da", "-loginLaunch", "YES",
                          "-programmer", "/p"};
    EXPECT_EQ(kestu::Relaunch::successorArguments(run, kestu::Language::Restart::newLanguage),
              (QStringList{"-katalog", "/k.json", "-programmer", "/p"}));
    // With the same language, "-sprog da" stays where it was among the other pairs.
    EXPECT_EQ(kestu::Relaunch::successorArguments(run, kestu::Language::Restart::sameLanguage),
              (QStringList{"-katalog", "/k.json", "-sprog", "da", "-programmer", "/p"}));
}

} // namespace
