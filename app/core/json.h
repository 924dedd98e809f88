#pragma once
// The decoding rules every record's fromJson uses. No record re-implements
// them: a variant of a rule is an option here, never a copy.

#include "core/json_fwd.h"

#include <boost/json.hpp>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <type_traits>

namespace ilv {

namespace dec {

// --- values -------------------------------------------------------------

// The text form of any value: a text unchanged, an integer in decimal, a real
// number with its fraction kept ("5.0"), "true"/"false", "null", and lists and
// objects written out element by element.
QString textForm(const json::value &v);

// The value must be an object (what names it in the error).
const json::object &asObject(const json::value &v, std::string_view what = "reply");
const json::array &asArray(const json::value &v, std::string_view what = "reply");

// The value under key, or nullptr when the key is absent.
inline const json::value *field(const json::object &o, std::string_view key)
{
    auto it = o.find(key);
    return it == o.end() ? nullptr : &it->value();
}
// Absent or null.
inline bool isNone(const json::value *v) { return v == nullptr || v->is_null(); }

// --- texts --------------------------------------------------------------

// Lenient text: absent or null is empty, any other value its text form.
QString text(const json::value *v);
inline QString text(const json::object &o, std::string_view key) { return text(field(o, key)); }

// Optional lenient text: none when absent or null.
std::optional<QString> optText(const json::value *v);
inline std::optional<QString> optText(const json::object &o, std::string_view key) { return optText(field(o, key)); }

// Strict text (the signed-in user): a text, or empty when absent or null;
// another kind fails the decoding.
QString strictText(const json::object &o, std::string_view key);
std::optional<QString> strictOptText(const json::object &o, std::string_view key);

// The first `n` characters of a lenient text (dates sent as date-times).
// With `shorterIsNone`, a text shorter than `n` reads as empty.
QString datePart(const json::value *v, int n = 10, bool shorterIsNone = false);

// --- dates --------------------------------------------------------------

// How a text shorter than a date reads.
enum class ShortDate {
    None,  // no date: an unpadded "2021-6-1" reads as empty
    Whole, // kept whole
};

// A calendar date, held as "YYYY-MM-DD": the first ten characters of the
// lenient text, so a date-time "2021-06-01T00:00:00.000Z" reads "2021-06-01";
// absent, null and the empty text read as empty. Records that keep their
// dates exactly as sent read them as text().
QString date(const json::value *v, ShortDate shorter = ShortDate::None);
inline QString date(const json::object &o, std::string_view key, ShortDate shorter = ShortDate::None)
{
    return date(field(o, key), shorter);
}

// A point in time sent as date-time text: the lenient text read as an
// ISO-8601 date-time (milliseconds allowed), in local time; empty or
// unreadable is none.
std::optional<QDateTime> pointInTime(const json::value *v);
inline std::optional<QDateTime> pointInTime(const json::object &o, std::string_view key)
{
    return pointInTime(field(o, key));
}

// --- numbers ------------------------------------------------------------

enum class Numbers {
    OrNumericText, // a JSON number, or a whole decimal integer as text
    OrPaddedText,  // the same, white space around the text allowed
    Only,          // JSON numbers only: a numeric text reads 0
};

// A whole number. A JSON number gives its integer part (toward zero); a
// numeric text (optional sign, digits only) its value under OrNumericText
// and OrPaddedText; anything else 0. Values beyond 64 bits saturate.
qint64 integer(const json::value *v, Numbers mode = Numbers::OrNumericText);
inline qint64 integer(const json::object &o, std::string_view key, Numbers mode = Numbers::OrNumericText)
{
    return integer(field(o, key), mode);
}
// A whole number or none: none when absent or null; otherwise as integer().
std::optional<qint64> optInteger(const json::value *v, Numbers mode = Numbers::OrNumericText);
inline std::optional<qint64> optInteger(const json::object &o, std::string_view key,
                                        Numbers mode = Numbers::OrNumericText)
{
    return optInteger(field(o, key), mode);
}

// A real number: a JSON number as is; unless Only, also a text that parses
// as a decimal number; anything else 0.
double real(const json::value *v, Numbers mode = Numbers::OrNumericText);
inline double real(const json::object &o, std::string_view key, Numbers mode = Numbers::OrNumericText)
{
    return real(field(o, key), mode);
}
std::optional<double> optReal(const json::value *v, Numbers mode = Numbers::OrNumericText);
inline std::optional<double> optReal(const json::object &o, std::string_view key, Numbers mode = Numbers::OrNumericText)
{
    return optReal(field(o, key), mode);
}
// A JSON number as a real number, or none for anything else (a numeric text
// too).
inline std::optional<double> optNumber(const json::value *v)
{
    if (v && v->is_number())
        return real(v, Numbers::Only);
    return std::nullopt;
}
inline std::optional<double> optNumber(const json::object &o, std::string_view key) { return optNumber(field(o, key)); }

// Saturating conversions used by the rules above (and by anyone converting).
qint64 saturate(double d);
// A whole decimal integer with an optional sign; nullopt for anything else.
// With `padded`, white space around it is allowed.
std::optional<qint64> parseWhole(std::string_view s, bool padded = false);

// --- flags --------------------------------------------------------------

// True only when the value is exactly true.
inline bool flag(const json::value *v) { return v && v->is_bool() && v->get_bool(); }
inline bool flag(const json::object &o, std::string_view key) { return flag(field(o, key)); }
// True unless the value is exactly false.
inline bool flagDefaultTrue(const json::value *v) { return !(v && v->is_bool() && !v->get_bool()); }
inline bool flagDefaultTrue(const json::object &o, std::string_view key) { return flagDefaultTrue(field(o, key)); }
// A JSON boolean, or none for anything else.
inline std::optional<bool> optBool(const json::value *v)
{
    if (v && v->is_bool())
        return v->get_bool();
    return std::nullopt;
}
// Presence: the key holds a value other than null.
inline bool present(const json::object &o, std::string_view key) { return !isNone(field(o, key)); }

// --- lists and objects ----------------------------------------------------

// A list: absent or null gives the empty list; another kind fails.
const json::array &list(const json::value *v, std::string_view key);
inline const json::array &list(const json::object &o, std::string_view key) { return list(field(o, key), key); }

// An object: absent or null gives the empty object; another kind fails.
const json::object &object(const json::value *v, std::string_view key);
inline const json::object &object(const json::object &o, std::string_view key) { return object(field(o, key), key); }

// Optional object: none when absent or null; another kind fails.
const json::object *optObject(const json::object &o, std::string_view key);

struct TextList {
    bool dropEmpty = false;   // empty texts are left out
    bool nullAsEmpty = false; // a null element reads "" rather than "null"
};
// A list of texts: each element's text form, in order.
QStringList texts(const json::value *v, std::string_view key, TextList opts = {});
inline QStringList texts(const json::object &o, std::string_view key, TextList opts = {})
{
    return texts(field(o, key), key, opts);
}

// While one lives on a thread, a text of up to 24 bytes that thread decodes
// shares the characters of the last equal one it decoded in that time, so
// that the roles, states, days and modes a long list repeats are held once.
// A scope within another shares the outer one's texts.
class SharedTexts {
public:
    SharedTexts();
    ~SharedTexts();
    SharedTexts(const SharedTexts &) = delete;
    SharedTexts &operator=(const SharedTexts &) = delete;
};

// A list of records: every element must be an object, decoded by fn; a long
// list's repeated short texts shared (SharedTexts).
template <typename T, typename Fn> QList<T> records(const json::value *v, std::string_view key, Fn &&fn)
{
    constexpr size_t kShareFrom = 64;
    const json::array &a = list(v, key);
    std::optional<SharedTexts> texts;
    if (a.size() >= kShareFrom)
        texts.emplace();
    QList<T> out;
    out.reserve(qsizetype(a.size()));
    for (const json::value &e : a)
        out.push_back(fn(asObject(e, key)));
    return out;
}
template <typename T, typename Fn> QList<T> records(const json::object &o, std::string_view key, Fn &&fn)
{
    return records<T>(field(o, key), key, std::forward<Fn>(fn));
}
// Runs `slice(begin, end)` over [0, count) in slices, on a few threads at
// once (this one among them) when there is enough to share; the first
// slice's failure, in order, is rethrown once all have ended.
void inSlices(size_t count, size_t least, const std::function<void(size_t, size_t)> &slice);

// Shorthand for records decoded by T::fromJson. A fromJson reads only its
// object, so a list of thousands is decoded in slices on several threads.
template <typename T> QList<T> records(const json::object &o, std::string_view key)
{
    const json::value *v = field(o, key);
    if constexpr (std::is_default_constructible_v<T> && std::is_move_assignable_v<T>) {
        constexpr size_t kSlice = 256; // records a thread takes at the least
        if (v && v->is_array() && v->get_array().size() >= 2 * kSlice) {
            const json::array &a = v->get_array();
            QList<T> out(qsizetype(a.size()));
            T *at = out.data();
            inSlices(a.size(), kSlice, [&](size_t begin, size_t end) {
                for (size_t i = begin; i < end; ++i)
                    at[i] = T::fromJson(asObject(a[i], key));
            });
            return out;
        }
    }
    return records<T>(v, key, [](const json::object &e) { return T::fromJson(e); });
}
// A nested record decoded by T::fromJson: absent or null decodes from the
// empty object; another kind fails.
template <typename T> T record(const json::object &o, std::string_view key) { return T::fromJson(object(o, key)); }

// --- conversions for writing ---------------------------------------------

json::value toJson(const QString &s);
inline void put(json::object &o, std::string_view key, const QString &s) { o[key] = toJson(s); }
QString fromUtf8(json::string_view s);
json::array toJson(const QStringList &list);

// Serialises compactly, keys in insertion order.
QByteArray serialize(const json::value &v);
// Appends `s` as a JSON string, written as serialize writes it.
void appendString(QByteArray &out, const QString &s);
// Parses bytes into one arena, freed with the last value in it; DecodeError when they are not JSON.
json::value parse(const QByteArray &bytes);
// The same into `arena`, which must outlive the value; the value's own
// destruction then frees nothing, the arena's frees it all at once.
json::value parse(const QByteArray &bytes, json::monotonic_resource &arena);

} // namespace dec
} // namespace ilv
