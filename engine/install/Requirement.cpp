#include "Requirement.h"

#include <QRegularExpression>

namespace kestu {

namespace {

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
            const qsizetype end = text.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0)
                return std::nullopt;
            tokens.append({Token::Kind::string, text.mid(i + 1, end - i - 1)});
            i = end + 1;
        } else {
            const qsizetype start = i;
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
        if (m_next != m_tokens.size())
            return std::nullopt;
        return result;
    }

private:
    std::optional<Requirement::Clause> clause()
    {
        using Kind = Requirement::Clause::Kind;
        if (acceptWord(QStringLiteral("anchor"))) {
            if (acceptWord(QStringLiteral("apple")) && acceptWord(QStringLiteral("generic")))
                return Requirement::Clause{Kind::anchorAppleGeneric, 0, {}};
            return std::nullopt;
        }
        if (acceptWord(QStringLiteral("notarized")))
            return Requirement::Clause{Kind::notarized, 0, {}};
        if (!acceptWord(QStringLiteral("certificate")))
            return std::nullopt;

        const auto position = certificatePosition();
        if (!position || !accept(Token::Kind::open))
            return std::nullopt;
        const auto key = word();
        if (!key || !accept(Token::Kind::close))
            return std::nullopt;

        const QRegularExpression oid(QStringLiteral("^field\\.([0-2](\\.(0|[1-9][0-9]*))+)$"));
        if (const auto match = oid.match(*key); match.hasMatch()) {
            if (!acceptWord(QStringLiteral("exists")))
                return std::nullopt;
            return Requirement::Clause{Kind::certificateField, *position, match.captured(1)};
        }
        if (*key == QLatin1String("subject.OU")) {
            if (!accept(Token::Kind::equals) || !peek(Token::Kind::string))
                return std::nullopt;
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
        const QRegularExpression number(QStringLiteral("^(0|[1-9][0-9]{0,2})$"));
        if (!number.match(*text).hasMatch())
            return std::nullopt;
        return text->toInt();
    }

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

    bool acceptWord(const QString &expected)
    {
        if (!peek(Token::Kind::word) || m_tokens.at(m_next).text != expected)
            return false;
        ++m_next;
        return true;
    }

    QList<Token> m_tokens;
    qsizetype m_next = 0;
};

} // namespace

std::optional<Requirement> Requirement::compile(const QString &text)
{
    auto tokens = tokenize(text);
    if (!tokens || tokens->isEmpty())
        return std::nullopt;
    return Parser(std::move(*tokens)).requirement();
}

} // namespace kestu
