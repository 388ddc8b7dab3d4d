/*
 * Tests MenuCategories::of, which maps an LSApplicationCategoryType value to desktop menu
 * categories. Each table row gives the type and the expected list. Every non-empty list is also
 * written into a minimal Application entry through DesktopEntry, and that file is run through the
 * desktop validator.
 */
#include "desktop/DesktopEntry.h"
#include "desktop/MenuCategories.h"
#include "support/DesktopEntryChecks.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace kestu;
using namespace kestu::test;

namespace {

struct CategoryCase {
    const char *name;
    QString type;
    QStringList categories;
};

class MenuCategoriesTable : public ::testing::TestWithParam<CategoryCase> {};

// Each mapping is what the desktop's validator accepts: a main category, then the
// additional ones with the main category they need.
TEST_P(MenuCategoriesTable, MapsToCategoriesTheDesktopAccepts)
{
    const QStringList categories = MenuCategories::of(GetParam().type);
    EXPECT_EQ(categories, GetParam().categories);
    // An empty list has nothing to validate, so the row stops after the comparison.
    if (categories.isEmpty())
        return;
    DesktopEntry entry;
    // Type, Name and Exec are set so that the validator can only object to the categories.
    entry.set("Type", "Application");
    entry.set("Name", "X");
    entry.set("Exec", "x");
    entry.setList("Categories", categories);
    QTemporaryDir dir;
    QFile file(dir.filePath("x.desktop"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(entry.text().value());
    // Closing flushes the bytes to disk before the validator reads the file by name.
    file.close();
    EXPECT_EQ(validationProblems(file.fileName()), QString());
}

// By the rows, a game type without a category of its own, such as word games, falls back to Game
// alone. Lifestyle, an unknown type, a bare desktop category name and the empty string all give no
// categories.
INSTANTIATE_TEST_SUITE_P(
    Table, MenuCategoriesTable,
    ::testing::Values(
        CategoryCase{"productivity", "public.app-category.productivity", {"Office"}},
        CategoryCase{"developerTools", "public.app-category.developer-tools", {"Development"}},
        CategoryCase{"finance", "public.app-category.finance", {"Office", "Finance"}},
        CategoryCase{"music", "public.app-category.music", {"AudioVideo", "Audio", "Music"}},
        CategoryCase{"video", "public.app-category.video", {"AudioVideo", "Video"}},
        CategoryCase{"photography", "public.app-category.photography", {"Graphics", "Photography"}},
        CategoryCase{"news", "public.app-category.news", {"Network", "News"}},
        CategoryCase{"medical", "public.app-category.medical", {"Science", "MedicalSoftware"}},
        CategoryCase{"utilities", "public.app-category.utilities", {"Utility"}},
        CategoryCase{"strategyGames", "public.app-category.strategy-games", {"Game", "StrategyGame"}},
        CategoryCase{"kidsGames", "public.app-category.kids-games", {"Game", "KidsGame"}},
        CategoryCase{"otherGames", "public.app-category.word-games", {"Game"}},
        CategoryCase{"noFittingCategory", "public.app-category.lifestyle", {}},
        CategoryCase{"unknown", "public.app-category.something-new", {}},
        CategoryCase{"notAppleCategory", "Office", {}},
        CategoryCase{"empty", "", {}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
