/*
 * Compiles requirement text into a Requirement in two passes. tokenize splits the text into words,
 * quoted strings, brackets and equals signs. Parser then walks that token list with a cursor,
 * building one Clause per clause and demanding the word `and` between them. Any token that does
 * not fit, and any token left after the last clause, makes the whole compile return nothing, with
 * no partial result and no error position.
 */
#include "Requirement.h"

#include <QStringList>

namespace kestu {

namespace {

// A decimal number without leading zeros, of at most `maxDigits` digits.
bool isNumber(QStringView text, qsizetype maxDigits)
{
    // Leading zeros are refused so each number has one spelling: "0" passes, "07" does not.
    if (text.isEmpty() || text.size() > maxDigits || (text.size() > 1 && text.front() == QLatin1Char('0')))
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// A dotted object identifier: at least two arcs, the first 0, 1 or 2.
bool isOid(const QString &text)
{
    const QStringList arcs = text.split(QLatin1Char('.'));
    // The first arc is a single digit, so comparing it as text with "2" orders it like a number:
    // "3.1" fails, "2.5" passes.
    if (arcs.size() < 2 || !isNumber(arcs.first(), 1) || arcs.first() > QLatin1String("2"))
        return false;
    for (const QString &arc : arcs) {
        // Every arc, the first included, must be a number of up to 64 digits, so "1..2" fails on
        // its empty arc.
        if (!isNumber(arc, 64))
            return false;
    }
    return true;
}

struct Token {
    enum class Kind { word, string, open, close, equals };
    Kind kind;
    QString text;
};

std::optional<QList<Token>> tokenize(const QString &text)
{
    QList<Token> tokens;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('[')) {
            tokens.append({Token::Kind::open, {}});
            ++i;
        } else if (c == QLatin1Char(']')) {
            tokens.append({Token::Kind::close, {}});
            ++i;
        } else if (c == QLatin1Char('=')) {
            tokens.append({Token::Kind::equals, {}});
            ++i;
        } else if (c == QLatin1Char('"')) {
            // Strings have no escapes: the next quote ends one, and a string without a closing
            // quote fails the compile.
            const qsizetype end = text.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0)
                return std::nullopt;
            tokens.append({Token::Kind::string, text.mid(i + 1, end - i - 1)});
            i = end + 1;
        } else {
            const qsizetype start = i;
            // A word ends at a space or at any of the four punctuation characters, so
            // "leaf[subject.OU]" gives a word, an open bracket, a word and a close bracket.
            while (i < text.size() && !text.at(i).isSpace() && !QStringLiteral("[]=\"").contains(text.at(i)))
                ++i;
            tokens.append({Token::Kind::word, text.mid(start, i - start)});
        }
    }
    return tokens;
}

class Parser {
public:
    explicit Parser(QList<Token> tokens) : m_tokens(std::move(tokens)) {}

    std::optional<Requirement> requirement()
    {
        Requirement result;
        do {
            auto clause = this->clause();
            if (!clause)
                return std::nullopt;
            result.clauses.append(*clause);
        } while (acceptWord(QStringLiteral("and")));
        // Tokens left after the last clause, such as a stray `]`, reject the whole text.
        if (m_next != m_tokens.size())
            return std::nullopt;
        return result;
    }

private:
    std::optional<Requirement::Clause> clause()
    {
        using Kind = Requirement::Clause::Kind;
        // `anchor` commits to that clause: without `apple generic` after it the compile fails
        // rather than trying another form.
        if (acceptWord(QStringLiteral("anchor"))) {
            if (acceptWord(QStringLiteral("apple")) && acceptWord(QStringLiteral("generic")))
                return Requirement::Clause{Kind::anchorAppleGeneric, 0, {}};
            return std::nullopt;
        }
        if (acceptWord(QStringLiteral("notarized")))
            return Requirement::Clause{Kind::notarized, 0, {}};
        if (!acceptWord(QStringLiteral("certificate")))
            return std::nullopt;

        // Both certificate forms share the prefix `certificate N[key]`, and the key then decides
        // which ending is expected.
        const auto position = certificatePosition();
        if (!position || !accept(Token::Kind::open))
            return std::nullopt;
        const auto key = word();
        if (!key || !accept(Token::Kind::close))
            return std::nullopt;

        const QString fieldPrefix = QStringLiteral("field.");
        // The key must be `field.` followed by a valid OID: `field.1.2.3` stores the text "1.2.3",
        // while `field.1` has one arc and falls through to failure.
        if (key->startsWith(fieldPrefix) && isOid(key->mid(fieldPrefix.size()))) {
            if (!acceptWord(QStringLiteral("exists")))
                return std::nullopt;
            return Requirement::Clause{Kind::certificateField, *position, key->mid(fieldPrefix.size())};
        }
        if (*key == QLatin1String("subject.OU")) {
            if (!accept(Token::Kind::equals) || !peek(Token::Kind::string))
                return std::nullopt;
            // Only a quoted string is accepted as the unit's value, and its text is stored as
            // given; a bare word is refused.
            return Requirement::Clause{Kind::certificateUnit, *position, m_tokens.at(m_next++).text};
        }
        return std::nullopt;
    }

    std::optional<int> certificatePosition()
    {
        const auto text = word();
        if (!text)
            return std::nullopt;
        if (*text == QLatin1String("leaf"))
            return 0;
        if (*text == QLatin1String("root"))
            return Requirement::Clause::root;
        // Positions have at most three digits, so they run from 0 to 999; `leaf` and `0` compile
        // to the same clause.
        if (!isNumber(*text, 3))
            return std::nullopt;
        return text->toInt();
    }

    // The bounds check makes reading past the last token a plain mismatch.
    bool peek(Token::Kind kind) const { return m_next < m_tokens.size() && m_tokens.at(m_next).kind == kind; }

    bool accept(Token::Kind kind)
    {
        if (!peek(kind))
            return false;
        ++m_next;
        return true;
    }

    std::optional<QString> word()
    {
        if (!peek(Token::Kind::word))
            return std::nullopt;
        return m_tokens.at(m_next++).text;
    }

    // Only word tokens match, so a quoted "and" is never taken as the joiner.
    bool acceptWord(const QString &expected)
    {
        if (!peek(Token::Kind::word) || m_tokens.at(m_next).text != expected)
            return false;
        ++m_next;
        return true;
    }

    QList<Token> m_tokens;
    // This is the index of the next unread token, advanced only on a match.
    qsizetype m_next = 0;
};

} // namespace

std::optional<Requirement> Requirement::compile(const QString &text)
{
    auto tokens = tokenize(text);
    // Empty or all-space text has no tokens and fails here, before the parser runs.
    if (!tokens || tokens->isEmpty())
        return std::nullopt;
    return Parser(std::move(*tokens)).requirement();
}

} // namespace kestu
