// The integer syntax, 32 and 64 bit, held against a second reading built on
// std::from_chars, and the raising forms against the optional ones.

#include "FuzzSupport.h"

#include "base/IntegerSyntax.h"
#include "base/LensoraError.h"

#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>

namespace {

// Reads the text in the order blanks, one sign, one base prefix, digits. The magnitude is kept
// unsigned and the sign applied last, so "-$10" goes through base 16 and magnitude 16 to -16.
template <typename Signed>
std::optional<Signed> Reference(const QString &text) {
    using Unsigned = std::make_unsigned_t<Signed>;
    // The length counts before anything is skipped, so 256 blanks and digits together are already
    // invalid.
    if (text.size() >= 256) return std::nullopt;
    std::string s;
    for (const QChar c : text) {
        if (c.unicode() > 127) return std::nullopt;   // every character of the syntax is ASCII
        s += static_cast<char>(c.unicode());
    }
    // Only leading blanks are skipped. A trailing one stays in the digits and stops from_chars
    // before the end, which makes the text invalid.
    std::size_t i = s.find_first_not_of(" \t");
    if (i == std::string::npos) return std::nullopt;
    bool negative = false;
    // The index moves past either sign. After a lone "+" it equals the length, which compare()
    // still accepts, and the empty digits are refused below.
    if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
    int base = 10;
    if (s.compare(i, 1, "$") == 0 || s.compare(i, 1, "x") == 0 || s.compare(i, 1, "X") == 0) {
        base = 16;
        i += 1;
    } else if (s.compare(i, 2, "0x") == 0 || s.compare(i, 2, "0X") == 0) {
        base = 16;
        i += 2;
    } else if (s.compare(i, 1, "%") == 0) {
        base = 2;
        i += 1;
    } else if (s.compare(i, 1, "&") == 0) {
        base = 8;
        i += 1;
    }
    const std::string digits = s.substr(std::min(i, s.size()));
    // Refuses a bare prefix such as "$" and a second sign, as in "--5" or "$-5".
    if (digits.empty() || digits[0] == '-' || digits[0] == '+') return std::nullopt;
    std::uint64_t magnitude = 0;
    const char *end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, magnitude, base);
    if (error != std::errc() || stop != end) return std::nullopt;
    // Decimal keeps to the signed range, for 32 bits 2147483647 or, negated, 2147483648. The other
    // bases may fill every bit, so "$FFFFFFFF" passes and becomes -1.
    const std::uint64_t limit = base == 10
        ? static_cast<std::uint64_t>(std::numeric_limits<Signed>::max()) + (negative ? 1 : 0)
        : std::numeric_limits<Unsigned>::max();
    if (magnitude > limit) return std::nullopt;
    Unsigned value = static_cast<Unsigned>(magnitude);
    // Unsigned negation wraps, so the lowest value needs no special case.
    if (negative) value = Unsigned(0) - value;
    return static_cast<Signed>(value);
}

template <typename T>
std::string Show(const std::optional<T> &v) {
    return v ? std::to_string(*v) : std::string("invalid");
}

// A failed check aborts instead of throwing, so the handler sees only errors from the call itself.
template <typename Raising>
void CheckRaisingForm(const QString &text, bool converts, Raising raising) {
    try {
        raising(text);
        FUZZ_CHECK(converts, fuzz::Quoted(text));
    } catch (const LensoraError &error) {
        FUZZ_CHECK(!converts, fuzz::Quoted(text));
        FUZZ_CHECK(error.text() == InvalidIntegerText(text), fuzz::Quoted(error.text()));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QString text = fuzz::Text(fuzz::Bytes(data, size));

    const auto v32 = TryStrToInt(text);
    const auto v64 = TryStrToInt64(text);
    const std::string detail = fuzz::Quoted(text) + " gives " + Show(v32) + " / " + Show(v64);
    FUZZ_CHECK(v32 == Reference<std::int32_t>(text), detail + ", expected " + Show(Reference<std::int32_t>(text)));
    FUZZ_CHECK(v64 == Reference<std::int64_t>(text), detail + ", expected " + Show(Reference<std::int64_t>(text)));
    // What fits 32 bits reads the same in 64, up to the bit pattern.
    if (v32) FUZZ_CHECK(v64 && static_cast<std::int32_t>(*v64) == *v32, detail);

    CheckRaisingForm(text, v32.has_value(), [](const QString &t) { return StrToInt(t); });
    // The widths are judged apart: "3000000000" must raise in 32 bits but convert in 64.
    CheckRaisingForm(text, v64.has_value(), [](const QString &t) { return StrToInt64(t); });

    // What the program writes back, it reads again.
    if (v64) FUZZ_CHECK(TryStrToInt64(QString::number(*v64)) == v64, detail);
    return 0;
}
