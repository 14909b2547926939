// The key-code chooser's reading of a grid cell: any text gives a code or the
// invalid-integer error, and every view the chooser writes reads back.
// Input: the text; its first byte is also a code 0..255.

#include "FuzzSupport.h"

#include "base/IntegerSyntax.h"
#include "base/LensoraError.h"
#include "settings/KeyCodeTables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QString text = fuzz::Text(fuzz::Bytes(data, size));
    try {
        ReadKeyCodeText(text);
    } catch (const LensoraError &error) {
        FUZZ_CHECK(error.text().endsWith(QLatin1String("\" is an invalid integer")), fuzz::Quoted(error.text()));
    }

    if (size == 0) return 0;
    const int code = data[0];
    FUZZ_CHECK(ReadKeyCodeText(KeyCodeDecimalText(code)) == code, std::to_string(code));
    for (const char *prefix : {"x", "h", "#"})
        FUZZ_CHECK(ReadKeyCodeText(QLatin1String(prefix) + KeyCodeHexText(code)) == code, std::to_string(code));
    FUZZ_CHECK(!KeyCodeCharText(code).isEmpty(), std::to_string(code));
    FUZZ_CHECK(!VirtualKeyName(code).isEmpty(), std::to_string(code));
    return 0;
}
