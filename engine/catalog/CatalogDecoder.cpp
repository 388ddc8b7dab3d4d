#include "CatalogDecoder.h"

#include <QVarLengthArray>

#include <simdjson.h>

#include <cmath>
#include <cstring>
#include <string_view>

namespace kestu::CatalogDecoder {

namespace {

namespace od = simdjson::ondemand;
using simdjson::error_code;
using namespace std::string_view_literals;

static_assert(Catalog::padding >= simdjson::SIMDJSON_PADDING);

// The same nesting limit as Qt's own JSON reader, counted from the top-level object.
constexpr int maxDepth = 1024;

// Ends decoding with a shape or syntax error; caught in decode() and never leaves this file.
struct Failure {
    QString detail;
};

class Decoder {
public:
    explicit Decoder(const Catalog::AppSink &eachApp) : m_eachApp(eachApp) {}

    Catalog document(od::document &document)
    {
        od::json_type type{};
        check(document.type().get(type));
        if (type != od::json_type::object)
            throw Failure{QStringLiteral("expected an object at the top level")};
        od::object root;
        check(document.get_object().get(root));

        Catalog catalog;
        bool format = false, publisher = false, apps = false;
        members(root, [&](std::string_view key, od::value value) {
            if (key == "format"sv) {
                catalog.format = integer(value);
                format = true;
            } else if (key == "updated"sv) {
                catalog.updated = optionalString(value);
            } else if (key == "serial"sv) {
                catalog.serial = signingInteger(value);
            } else if (key == "expires"sv) {
                catalog.expires = signingString(value);
            } else if (key == "publisher"sv) {
                catalog.publisher = readPublisher(value);
                publisher = true;
            } else if (key == "vezuzudi"sv) {
                if (isNull(value))
                    catalog.vezuzudi.reset();
                else
                    catalog.vezuzudi = app(value);
            } else if (key == "apps"sv) {
                catalog.apps.clear();
                elements(value, [&](od::value element) {
                    if (m_eachApp)
                        m_eachApp(app(element));
                    else
                        catalog.apps.append(app(element));
                });
                apps = true;
            } else {
                skip(value);
            }
        });
        required(format, "format");
        required(publisher, "publisher");
        required(apps, "apps");
        const char *rest = nullptr;
        if (document.current_location().get(rest) != simdjson::OUT_OF_BOUNDS)
            throw Failure{QStringLiteral("unexpected content after the document")};
        return catalog;
    }

private:
    struct Step {
        std::string_view key;
        qsizetype index = -1;
    };

    const Catalog::AppSink &m_eachApp;
    QVarLengthArray<Step, 8> m_path;
    // Language codes and architecture names repeat in every release: one shared copy
    // each. They are few, so a plain list beats hashing every lookup.
    QVarLengthArray<std::pair<QByteArray, QString>, 16> m_shortTexts;

    QString path() const
    {
        QString text;
        for (const Step &step : m_path) {
            if (step.index >= 0) {
                text += u'[' + QString::number(step.index) + u']';
            } else {
                if (!text.isEmpty())
                    text += u'.';
                text += QString::fromUtf8(step.key.data(), qsizetype(step.key.size()));
            }
        }
        return text;
    }

    [[noreturn]] void fail(const QString &what) const
    {
        const QString at = path();
        throw Failure{at.isEmpty() ? what : at + QStringLiteral(": ") + what};
    }

    void check(error_code error) const
    {
        if (error)
            fail(QString::fromLatin1(simdjson::error_message(error)));
    }

    // A required member that never came: reported with its name as the last step.
    void required(bool seen, std::string_view key)
    {
        if (seen)
            return;
        m_path.append({key});
        fail(QStringLiteral("missing"));
    }

    od::json_type typeOf(od::value &value) const
    {
        od::json_type type{};
        check(value.type().get(type));
        return type;
    }

    bool isNull(od::value &value) const
    {
        if (typeOf(value) != od::json_type::null)
            return false;
        bool null = false;
        check(value.is_null().get(null));
        if (!null)
            fail(QStringLiteral("expected null"));
        return true;
    }

    // A member's key as written, unescaped only when it holds an escape.
    std::string_view key(od::field &field) const
    {
        const char *start = field.key().raw();
        const char *quote = static_cast<const char *>(std::strchr(start, '"'));
        if (quote && !std::memchr(start, '\\', size_t(quote - start)))
            return {start, size_t(quote - start)};
        std::string_view unescaped;
        check(field.unescaped_key().get(unescaped));
        return unescaped;
    }

    template <typename Member>
    void members(od::object object, Member &&member)
    {
        if (m_path.size() >= maxDepth)
            fail(QStringLiteral("nested too deeply"));
        for (auto result : object) {
            od::field field;
            check(std::move(result).get(field));
            const std::string_view name = key(field);
            m_path.append({name});
            member(name, field.value());
            m_path.removeLast();
        }
    }

    template <typename Member>
    void members(od::value &value, Member &&member)
    {
        if (typeOf(value) != od::json_type::object)
            fail(QStringLiteral("expected an object"));
        od::object object;
        check(value.get_object().get(object));
        members(object, std::forward<Member>(member));
    }

    template <typename Element>
    void elements(od::value &value, Element &&element)
    {
        if (typeOf(value) != od::json_type::array)
            fail(QStringLiteral("expected an array"));
        if (m_path.size() >= maxDepth)
            fail(QStringLiteral("nested too deeply"));
        od::array array;
        check(value.get_array().get(array));
        qsizetype index = 0;
        for (auto result : array) {
            od::value item;
            check(std::move(result).get(item));
            m_path.append({{}, index++});
            element(item);
            m_path.removeLast();
        }
    }

    // The text of a string value; read in place unless it holds an escape.
    std::string_view utf8(od::value &value) const
    {
        const std::string_view token = value.raw_json_token();
        // The token runs from the opening quote to the next token, blanks included.
        const size_t close = token.find_last_of('"');
        if (close > 0 && close != std::string_view::npos) {
            const std::string_view inner = token.substr(1, close - 1);
            if (inner.find('\\') == std::string_view::npos)
                return inner;
        }
        std::string_view unescaped;
        check(value.get_string().get(unescaped));
        return unescaped;
    }

    QString string(od::value &value) const
    {
        if (typeOf(value) != od::json_type::string)
            fail(QStringLiteral("expected a string"));
        const std::string_view text = utf8(value);
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }

    std::optional<QString> optionalString(od::value &value) const
    {
        if (isNull(value))
            return std::nullopt;
        return string(value);
    }

    // A short text that recurs throughout a catalog, shared rather than copied.
    QString shared(std::string_view text)
    {
        for (const auto &[bytes, made] : m_shortTexts) {
            if (size_t(bytes.size()) == text.size() && std::memcmp(bytes.constData(), text.data(), text.size()) == 0)
                return made;
        }
        const QString made = QString::fromUtf8(text.data(), qsizetype(text.size()));
        if (text.size() <= 16 && m_shortTexts.size() < 64)
            m_shortTexts.append({QByteArray(text.data(), qsizetype(text.size())), made});
        return made;
    }

    QString sharedText(od::value &value)
    {
        if (typeOf(value) != od::json_type::string)
            fail(QStringLiteral("expected a string"));
        return shared(utf8(value));
    }

    // A whole number within 64 bits, also when written with a fraction or exponent
    // (1e3), as Qt's reader takes it.
    qint64 integer(od::value &value) const
    {
        if (typeOf(value) != od::json_type::number)
            fail(QStringLiteral("expected an integer"));
        simdjson::ondemand::number number;
        if (value.get_number().get(number) == simdjson::SUCCESS) {
            if (const auto whole = wholeNumber(number))
                return *whole;
        }
        fail(QStringLiteral("expected an integer"));
    }

    static std::optional<qint64> wholeNumber(simdjson::ondemand::number &number)
    {
        if (number.is_int64())
            return number.get_int64();
        if (number.is_double()) {
            const double d = number.get_double();
            if (std::trunc(d) == d && d >= -0x1p63 && d < 0x1p63)
                return qint64(d);
        }
        return std::nullopt;
    }

    // Members that only a signed document relies on. In any other they are as good as
    // unknown: of another type, they are skipped, and a signed document without them
    // is refused where its signature is judged.
    std::optional<qint64> signingInteger(od::value &value)
    {
        if (typeOf(value) != od::json_type::number) {
            skip(value);
            return std::nullopt;
        }
        simdjson::ondemand::number number;
        const error_code error = value.get_number().get(number);
        if (error == simdjson::NUMBER_ERROR && bigInteger(value))
            return std::nullopt;
        check(error);
        return wholeNumber(number);
    }

    std::optional<QString> signingString(od::value &value)
    {
        if (typeOf(value) != od::json_type::string) {
            skip(value);
            return std::nullopt;
        }
        return string(value);
    }

    std::optional<bool> optionalBool(od::value &value) const
    {
        if (isNull(value))
            return std::nullopt;
        if (typeOf(value) != od::json_type::boolean)
            fail(QStringLiteral("expected a boolean"));
        bool flag = false;
        check(value.get_bool().get(flag));
        return flag;
    }

    LocalizedText text(od::value &value)
    {
        const od::json_type type = typeOf(value);
        if (type == od::json_type::string)
            return LocalizedText({{m_danish, string(value)}});
        if (type != od::json_type::object)
            fail(QStringLiteral("expected a string or an object of texts"));
        LocalizedText result;
        members(value, [&](std::string_view code, od::value member) {
            const QString language = shared(code);
            result.values.insert(language, string(member));
        });
        return result;
    }

    std::optional<LocalizedText> optionalText(od::value &value)
    {
        if (isNull(value))
            return std::nullopt;
        return text(value);
    }

    Catalog::Publisher readPublisher(od::value &value)
    {
        Catalog::Publisher publisher;
        bool name = false;
        members(value, [&](std::string_view key, od::value member) {
            if (key == "name"sv) {
                publisher.name = string(member);
                name = true;
            } else if (key == "website"sv) {
                publisher.website = optionalString(member);
            } else if (key == "support"sv) {
                publisher.support = optionalString(member);
            } else if (key == "email"sv) {
                publisher.email = optionalString(member);
            } else {
                skip(member);
            }
        });
        required(name, "name");
        return publisher;
    }

    CatalogApp app(od::value &value)
    {
        CatalogApp app;
        bool id = false, name = false, bundleID = false, tagline = false, releases = false;
        members(value, [&](std::string_view key, od::value member) {
            if (key == "id"sv) {
                app.id = string(member);
                id = true;
            } else if (key == "name"sv) {
                app.name = string(member);
                name = true;
            } else if (key == "bundleID"sv) {
                app.bundleID = string(member);
                bundleID = true;
            } else if (key == "tagline"sv) {
                app.tagline = text(member);
                tagline = true;
            } else if (key == "summary"sv) {
                app.summary = optionalText(member);
            } else if (key == "icon"sv) {
                app.icon = optionalString(member);
            } else if (key == "website"sv) {
                app.website = optionalString(member);
            } else if (key == "onHold"sv) {
                app.onHold = optionalBool(member);
            } else if (key == "releases"sv) {
                app.releases.clear();
                elements(member, [&](od::value element) { app.releases.append(release(element)); });
                releases = true;
            } else {
                skip(member);
            }
        });
        required(id, "id");
        required(name, "name");
        required(bundleID, "bundleID");
        required(tagline, "tagline");
        required(releases, "releases");
        return app;
    }

    Release release(od::value &value)
    {
        Release release;
        bool version = false, file = false, size = false, sha256 = false;
        members(value, [&](std::string_view key, od::value member) {
            if (key == "version"sv) {
                release.version = string(member);
                version = true;
            } else if (key == "build"sv) {
                release.build = optionalString(member);
            } else if (key == "date"sv) {
                release.date = optionalString(member);
            } else if (key == "minimumSystem"sv) {
                release.minimumSystem = optionalString(member);
            } else if (key == "architectures"sv) {
                if (isNull(member)) {
                    release.architectures.reset();
                    return;
                }
                QStringList names;
                elements(member, [&](od::value element) { names.append(sharedText(element)); });
                release.architectures = std::move(names);
            } else if (key == "file"sv) {
                release.file = string(member);
                file = true;
            } else if (key == "size"sv) {
                release.size = integer(member);
                size = true;
            } else if (key == "sha256"sv) {
                release.sha256 = string(member);
                sha256 = true;
            } else if (key == "notes"sv) {
                release.notes = optionalText(member);
            } else if (key == "prerelease"sv) {
                release.prerelease = optionalBool(member);
            } else if (key == "rollout"sv) {
                release.rollout = rollout(member);
            } else if (key == "deltas"sv) {
                release.deltas = deltas(member);
            } else {
                skip(member);
            }
        });
        required(version, "version");
        required(file, "file");
        required(size, "size");
        required(sha256, "sha256");
        return release;
    }

    // Patches are an offer: one this reader cannot make sense of is left out, and the
    // release is fetched whole.
    QList<ReleaseDelta> deltas(od::value &value)
    {
        QList<ReleaseDelta> list;
        if (typeOf(value) != od::json_type::array) {
            skip(value);
            return list;
        }
        elements(value, [&](od::value element) {
            if (typeOf(element) != od::json_type::object) {
                skip(element);
                return;
            }
            std::optional<QString> from, file, sha256;
            std::optional<qint64> size;
            members(element, [&](std::string_view key, od::value member) {
                if (key == "from"sv)
                    from = signingString(member);
                else if (key == "file"sv)
                    file = signingString(member);
                else if (key == "sha256"sv)
                    sha256 = signingString(member);
                else if (key == "size"sv)
                    size = signingInteger(member);
                else
                    skip(member);
            });
            if (from && file && sha256 && size && *size > 0)
                list.append(ReleaseDelta{*from, *file, *size, *sha256});
        });
        return list;
    }

    // A rollout this reader cannot make sense of is no rollout: the release goes to
    // everyone rather than the catalog to no one.
    std::optional<Rollout> rollout(od::value &value)
    {
        if (typeOf(value) != od::json_type::object) {
            skip(value);
            return std::nullopt;
        }
        std::optional<QString> start;
        std::optional<qint64> days;
        members(value, [&](std::string_view key, od::value member) {
            if (key == "start"sv)
                start = signingString(member);
            else if (key == "days"sv)
                days = signingInteger(member);
            else
                skip(member);
        });
        if (!start || !days)
            return std::nullopt;
        return Rollout{*start, *days};
    }

    // An unknown member is still read through, so that a document that is not
    // JSON anywhere is unreadable as a whole.
    void skip(od::value &value)
    {
        switch (typeOf(value)) {
        case od::json_type::object:
            members(value, [&](std::string_view, od::value member) { skip(member); });
            break;
        case od::json_type::array:
            elements(value, [&](od::value element) { skip(element); });
            break;
        case od::json_type::number: {
            simdjson::ondemand::number number;
            const error_code error = value.get_number().get(number);
            // Integers beyond 64 bits are numbers all the same (Qt reads them as doubles).
            if (error && !(error == simdjson::NUMBER_ERROR && bigInteger(value)))
                check(error);
            break;
        }
        case od::json_type::string:
            (void)utf8(value);
            break;
        case od::json_type::boolean: {
            bool flag = false;
            check(value.get_bool().get(flag));
            break;
        }
        case od::json_type::null:
            (void)isNull(value);
            break;
        }
    }

    // Whether a number token is a plain integer: an optional minus, then digits
    // without a leading zero.
    bool bigInteger(od::value &value) const
    {
        std::string_view token = value.raw_json_token();
        while (!token.empty() && (token.back() == ' ' || token.back() == '\t' || token.back() == '\n'
                                  || token.back() == '\r'))
            token.remove_suffix(1);
        if (token.starts_with('-'))
            token.remove_prefix(1);
        if (token.empty() || (token.size() > 1 && token.front() == '0'))
            return false;
        return token.find_first_not_of("0123456789") == std::string_view::npos;
    }

    const QString m_danish = QStringLiteral("da");
};

} // namespace

Result<Catalog, CatalogError> decode(QByteArrayView data, const Catalog::AppSink &eachApp)
{
    // Qt's reader skips a byte-order mark; so does this one.
    if (data.startsWith("\xEF\xBB\xBF"))
        data = data.sliced(3);
    od::parser parser;
    od::document document;
    const error_code error =
        parser.iterate(data.data(), size_t(data.size()), size_t(data.size()) + Catalog::padding).get(document);
    if (error)
        return CatalogError::unreadable(QString::fromLatin1(simdjson::error_message(error)));
    Catalog catalog;
    try {
        catalog = Decoder(eachApp).document(document);
    } catch (const Failure &failure) {
        return CatalogError::unreadable(failure.detail);
    } catch (const simdjson::simdjson_error &failure) {
        return CatalogError::unreadable(QString::fromLatin1(failure.what()));
    }
    if (catalog.format > Catalog::supportedFormat)
        return CatalogError::newerFormat(catalog.format);
    return catalog;
}

} // namespace kestu::CatalogDecoder
