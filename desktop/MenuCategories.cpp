/*
 * Maps an Info.plist application category to freedesktop menu categories, main category first. The
 * prefix is stripped and the rest is looked up in a fixed table, and any other kind ending in
 * "-games" falls back to Game alone. Anything else, including a value without the prefix, gives an
 * empty list.
 */
#include "MenuCategories.h"

#include <QHash>

namespace kestu::MenuCategories {

QStringList of(const QString &applicationCategory)
{
    // Both statics are built once, on the first call, and C++ makes that initialisation
    // thread-safe.
    static const QString prefix = QStringLiteral("public.app-category.");
    // Types with no fitting category (entertainment, lifestyle, sports, travel,
    // healthcare-fitness) are left out on purpose.
    static const QHash<QString, QStringList> table{
        {QStringLiteral("business"), {QStringLiteral("Office")}},
        {QStringLiteral("developer-tools"), {QStringLiteral("Development")}},
        {QStringLiteral("education"), {QStringLiteral("Education")}},
        {QStringLiteral("finance"), {QStringLiteral("Office"), QStringLiteral("Finance")}},
        {QStringLiteral("graphics-design"), {QStringLiteral("Graphics")}},
        {QStringLiteral("medical"), {QStringLiteral("Science"), QStringLiteral("MedicalSoftware")}},
        {QStringLiteral("music"), {QStringLiteral("AudioVideo"), QStringLiteral("Audio"), QStringLiteral("Music")}},
        {QStringLiteral("news"), {QStringLiteral("Network"), QStringLiteral("News")}},
        {QStringLiteral("photography"), {QStringLiteral("Graphics"), QStringLiteral("Photography")}},
        {QStringLiteral("productivity"), {QStringLiteral("Office")}},
        {QStringLiteral("reference"), {QStringLiteral("Education")}},
        {QStringLiteral("social-networking"), {QStringLiteral("Network")}},
        {QStringLiteral("utilities"), {QStringLiteral("Utility")}},
        {QStringLiteral("video"), {QStringLiteral("AudioVideo"), QStringLiteral("Video")}},
        {QStringLiteral("weather"), {QStringLiteral("Utility")}},
        {QStringLiteral("games"), {QStringLiteral("Game")}},
        {QStringLiteral("action-games"), {QStringLiteral("Game"), QStringLiteral("ActionGame")}},
        {QStringLiteral("adventure-games"), {QStringLiteral("Game"), QStringLiteral("AdventureGame")}},
        {QStringLiteral("arcade-games"), {QStringLiteral("Game"), QStringLiteral("ArcadeGame")}},
        {QStringLiteral("board-games"), {QStringLiteral("Game"), QStringLiteral("BoardGame")}},
        {QStringLiteral("card-games"), {QStringLiteral("Game"), QStringLiteral("CardGame")}},
        {QStringLiteral("kids-games"), {QStringLiteral("Game"), QStringLiteral("KidsGame")}},
        {QStringLiteral("puzzle-games"), {QStringLiteral("Game"), QStringLiteral("LogicGame")}},
        {QStringLiteral("role-playing-games"), {QStringLiteral("Game"), QStringLiteral("RolePlaying")}},
        {QStringLiteral("simulation-games"), {QStringLiteral("Game"), QStringLiteral("Simulation")}},
        {QStringLiteral("sports-games"), {QStringLiteral("Game"), QStringLiteral("SportsGame")}},
        {QStringLiteral("strategy-games"), {QStringLiteral("Game"), QStringLiteral("StrategyGame")}},
    };
    // The prefix match is exact and case-sensitive, so "Public.app-category.music" gives an empty
    // list.
    if (!applicationCategory.startsWith(prefix))
        return {};
    // Example: "public.app-category.finance" leaves "finance", which maps to Office then Finance.
    const QString kind = applicationCategory.mid(prefix.size());
    // The table's lists keep their order, so the main category comes first in the result.
    if (const auto it = table.constFind(kind); it != table.constEnd())
        return *it;
    // The remaining kinds of game (casino, dice, family, music, racing, trivia, word…).
    if (kind.endsWith(QStringLiteral("-games")))
        return {QStringLiteral("Game")};
    // An unknown kind that is not a game, such as "travel", gives an empty list.
    return {};
}

} // namespace kestu::MenuCategories
