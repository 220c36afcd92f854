// Service numbers of opcode 250 and the sub-service numbers of host_extended
// (service 98, selected by B[EF]), named for the assembler and the dispatcher.
#pragma once

#include <cstdint>
#include <string_view>

namespace orva {

// SERVICE(NAME, number)
#define ORVA_SERVICES(SERVICE)        \
  SERVICE(FILE_INFO, 0)               \
  SERVICE(FILE_OPEN, 1)               \
  SERVICE(FILE_EOF, 2)                \
  SERVICE(FILE_READ, 3)               \
  SERVICE(FILE_WRITE, 4)              \
  SERVICE(FILE_SEEK, 5)               \
  SERVICE(FILE_CLOSE, 6)              \
  SERVICE(DIR_FIND_FIRST, 7)          \
  SERVICE(DIR_FIND_NEXT, 8)           \
  SERVICE(DIR_FIND_CLOSE, 9)          \
  SERVICE(FILE_DELETE, 10)            \
  SERVICE(SHOW_COPY_NOTICE, 11)       \
  SERVICE(PRINT_BEGIN, 12)            \
  SERVICE(PRINT_PAGE_BEGIN, 13)       \
  SERVICE(PRINT_PAGE_END, 14)         \
  SERVICE(PRINT_END, 15)              \
  SERVICE(BLOCK_ALLOC, 16)            \
  SERVICE(BLOCK_FREE, 17)             \
  SERVICE(GET_DATE_TIME, 18)          \
  SERVICE(FORMAT_DATE_TIME, 19)       \
  SERVICE(GET_MILLISECONDS, 20)       \
  SERVICE(STR_APPEND, 21)             \
  SERVICE(MEM_COPY, 22)               \
  SERVICE(MEM_MOVE, 23)               \
  SERVICE(STR_COPY, 24)               \
  SERVICE(STR_COMPARE, 25)            \
  SERVICE(STR_COMPARE_NOCASE, 26)     \
  SERVICE(STR_LENGTH, 27)             \
  SERVICE(MEM_SET, 28)                \
  SERVICE(MEM_COMPARE, 29)            \
  SERVICE(SET_CURSOR_SHAPE, 30)       \
  SERVICE(SET_WINDOW_TITLE, 31)       \
  SERVICE(BITMAP_CREATE, 32)          \
  SERVICE(BITMAP_FREE, 33)            \
  SERVICE(SET_BLEND_LEVEL, 34)        \
  SERVICE(BITMAP_GET_INFO, 35)        \
  SERVICE(BLIT, 36)                   \
  SERVICE(STRETCH_BLIT, 37)           \
  SERVICE(BLIT_KEYED, 38)             \
  SERVICE(BITMAP_LOAD_BMP, 39)        \
  SERVICE(BITMAP_LOAD_BMP_KEYED, 40)  \
  SERVICE(STRETCH_BLIT_KEYED, 41)     \
  SERVICE(GET_WINDOW_FRAME, 42)       \
  SERVICE(SET_WINDOW_FRAME, 43)       \
  SERVICE(GET_CLIENT_SIZE, 44)        \
  SERVICE(BITMAP_SET_ORIENTATION, 45) \
  SERVICE(GET_DISPLAY_INFO, 46)       \
  SERVICE(FILL_RECT, 48)              \
  SERVICE(FILL_RECT_FILL, 49)         \
  SERVICE(FILL_RECT_FRAME, 50)        \
  SERVICE(DRAW_POLYLINE, 51)          \
  SERVICE(SET_PIXEL, 52)              \
  SERVICE(GET_PIXEL, 53)              \
  SERVICE(ADJUST_COLOURS, 54)         \
  SERVICE(FILL_RECT_SIZE, 55)         \
  SERVICE(DRAW_ELLIPSE, 56)           \
  SERVICE(TEXT_EXTENT, 57)            \
  SERVICE(FONT_QUERY, 58)             \
  SERVICE(PUSH_TEXT_STYLE, 60)        \
  SERVICE(SET_TEXT_STYLE, 61)         \
  SERVICE(DRAW_TEXT, 62)              \
  SERVICE(POP_TEXT_STYLE, 63)         \
  SERVICE(SOUND, 64)                  \
  SERVICE(PLAY_MUSIC, 65)             \
  SERVICE(STOP_MUSIC, 66)             \
  SERVICE(IS_MUSIC_PLAYING, 67)       \
  SERVICE(MEM_FILL16, 69)             \
  SERVICE(MEM_FILL32, 70)             \
  SERVICE(PRINT_SET_FONT, 71)         \
  SERVICE(START_TIMER, 72)            \
  SERVICE(STOP_TIMER, 73)             \
  SERVICE(APPEND_NEWLINE, 74)         \
  SERVICE(PRINT_TEXT_EXTENT, 75)      \
  SERVICE(PRINT_TEXT, 76)             \
  SERVICE(PRINT_IMAGE, 77)            \
  SERVICE(PRINT_LINES, 78)            \
  SERVICE(SHOW_MESSAGE, 79)           \
  SERVICE(BITMAP_LOAD_PICTURE, 84)    \
  SERVICE(BLIT_INVERTED, 85)          \
  SERVICE(BLIT_KEYED_INVERTED, 86)    \
  SERVICE(SET_LINE_PATTERN, 87)       \
  SERVICE(FOLDER_CREATE, 88)          \
  SERVICE(FOLDER_REMOVE, 89)          \
  SERVICE(BITMAP_SET_CLIP, 90)        \
  SERVICE(BITMAP_GET_CLIP, 91)        \
  SERVICE(BITMAP_BUILD_MASK, 92)      \
  SERVICE(RGB_TO_HSV, 93)             \
  SERVICE(HSV_TO_RGB, 94)             \
  SERVICE(BITMAP_SAVE_BMP, 95)        \
  SERVICE(PRINT_RECT, 96)             \
  SERVICE(SLEEP_MS, 97)               \
  SERVICE(HOST_EXTENDED, 98)          \
  SERVICE(MEM_FILL16_VM, 99)          \
  SERVICE(MEM_FILL32_VM, 100)         \
  SERVICE(STR_APPEND_VM, 101)         \
  SERVICE(MEM_COPY_VM, 102)           \
  SERVICE(MEM_MOVE_VM, 103)           \
  SERVICE(STR_COPY_VM, 104)           \
  SERVICE(STR_COMPARE_VM, 105)        \
  SERVICE(STR_COMPARE_NOCASE_VM, 106) \
  SERVICE(STR_LENGTH_VM, 107)         \
  SERVICE(MEM_SET_VM, 108)            \
  SERVICE(MEM_COMPARE_VM, 109)

// SUB(NAME, number)
#define ORVA_HOST_EXTENDED(SUB)     \
  SUB(GET_DATA_FOLDER, 0)           \
  SUB(GET_BUNDLE_PATH, 1)           \
  SUB(GET_VERSION_TEXT, 2)          \
  SUB(GET_COMMAND_KEY_NAME, 3)      \
  SUB(FORMAT_DOUBLE, 10)            \
  SUB(MATH_SIN, 20)                 \
  SUB(MATH_COS, 21)                 \
  SUB(MATH_ASIN, 22)                \
  SUB(MATH_ACOS, 23)                \
  SUB(SYSTEM_TEXT_INIT, 30)         \
  SUB(SYSTEM_TEXT_RELEASE, 31)      \
  SUB(DRAW_SYSTEM_TEXT, 32)         \
  SUB(RESERVED_90, 90)              \
  SUB(SETTINGS_LOAD, 100)           \
  SUB(SETTINGS_SAVE, 101)           \
  SUB(SETTINGS_DISCARD, 102)        \
  SUB(SETTINGS_SELECT, 103)         \
  SUB(SETTINGS_FIND_KEY, 104)       \
  SUB(SETTINGS_READ_INT, 105)       \
  SUB(SETTINGS_READ_STRING, 106)    \
  SUB(SETTINGS_ADD_SECTION, 107)    \
  SUB(SETTINGS_PUT_TEXT, 108)       \
  SUB(SETTINGS_DELETE_SECTION, 109) \
  SUB(SETTINGS_DELETE_KEY, 110)     \
  SUB(SETTINGS_NEXT_SECTION, 111)   \
  SUB(SETTINGS_CLEAR, 112)          \
  SUB(SETTINGS_AT_LINE_END, 113)    \
  SUB(SETTINGS_SECTION_FAILED, 114) \
  SUB(SETTINGS_ADD_INT, 115)        \
  SUB(SETTINGS_ADD_STRING, 116)     \
  SUB(SETTINGS_READ_LINE, 117)

// Values come straight from the list and need not run on: 47, 59, 68 and 80 to 83 have no
// enumerator. An entry above 255 would not fit the byte type and fails to compile instead of
// wrapping. An entry only names a number; what runs is the handler a ServiceRow brings to
// ServiceTable. Numbers above 109 return at once from dispatch_service, so a larger one needs that
// limit raised too.
enum ServiceNumber : uint8_t {
// FILE_OPEN with 1 becomes SVC_FILE_OPEN = 1. The enum is unscoped, so its enumerators land
// directly in namespace orva, and the prefix keeps plain words such as SOUND or BLIT from clashing
// there. Pasting uses the name as written, even if some header defines a macro of the same name.
#define ORVA_SERVICE_ENUM(name, n) SVC_##name = n,
  // The last entry leaves a comma before the closing brace, which an enum allows.
  ORVA_SERVICES(ORVA_SERVICE_ENUM)
#undef ORVA_SERVICE_ENUM
};

// A number space of its own, used once service 98 is running, so one value can stand in both
// enums: 10 is HX_FORMAT_DOUBLE here and SVC_FILE_DELETE above. Both convert to integers without a
// cast, so an HX_ value passed as a service number compiles and selects the wrong service.
enum HostExtendedNumber : uint8_t {
// The separate prefix lets both lists use the same plain name without a redefinition.
#define ORVA_SUB_ENUM(name, n) HX_##name = n,
  ORVA_HOST_EXTENDED(ORVA_SUB_ENUM)
#undef ORVA_SUB_ENUM
};

// The assembler's name of a service or sub-service number without the SVC_
// or HX_ prefix ("FILE_OPEN"); empty for numbers that name nothing.
constexpr std::string_view service_name(uint32_t n) {
// Makes one test per list entry, run in list order. The name becomes a string literal, which lives
// as long as the program, so the returned view stays valid. If two entries shared a number, the
// enum would accept both but the earlier name would be returned here.
#define ORVA_SERVICE_NAME(name, number) \
  if (n == number) return #name;
  // The tests compare all 32 bits of n: 257 matches nothing and gives an empty view, where a cut
  // to a byte would have turned it into 1, FILE_OPEN. A gap such as 47 falls through the same way.
  ORVA_SERVICES(ORVA_SERVICE_NAME)
#undef ORVA_SERVICE_NAME
  return {};
}

// Searches the host_extended list alone, so the caller must know which kind of number it holds: 20
// gives MATH_SIN here but GET_MILLISECONDS from service_name. Unnamed numbers, such as 4 to 9,
// give an empty view.
constexpr std::string_view sub_service_name(uint32_t n) {
#define ORVA_SUB_NAME(name, number) \
  if (n == number) return #name;
  // Enumerator and name grow from the same SUB entry, so the two cannot drift apart when the list
  // changes.
  ORVA_HOST_EXTENDED(ORVA_SUB_NAME)
#undef ORVA_SUB_NAME
  return {};
}

}  // namespace orva
