/*
 * Turns a service parameter's description into reference text, its register or address form and
 * its type, by switching on the form; no register is read.
 */
#include "dispatch/service_row.h"

#include <cstdio>

namespace orva {

namespace {

std::string cell_text(char width, uint8_t offset) {
  // Five characters and the ending 0 fit: offset 0x08 is padded to two digits, as in D[08].
  char text[8];
  std::snprintf(text, sizeof text, "%c[%02X]", width, offset);
  return text;
}

}  // namespace

std::string param_register_text(const ServiceParam& p) {
  switch (p.form) {
    case ParamForm::Byte: return cell_text('B', p.offset);
    case ParamForm::Word: return cell_text('W', p.offset);
    case ParamForm::Dword: return cell_text('D', p.offset);
    case ParamForm::Double: return cell_text('G', p.offset);
    case ParamForm::Far: return "far (" + cell_text('B', p.selector) + ", " + cell_text('D', p.offset) + ")";
    case ParamForm::Seg0: return "SEG0:" + cell_text('D', p.offset);
    case ParamForm::Vm: return "VM " + cell_text('D', p.offset);
  }
  // Reached only by a value outside ParamForm; without a default case, compilers can warn when a
  // new form is left out.
  return {};
}

std::string param_type_text(const ServiceParam& p) {
  // Used by the three integer forms only.
  const char* sign = p.is_signed ? "s" : "u";
  switch (p.form) {
    case ParamForm::Byte: return std::string(sign) + "8";
    case ParamForm::Word: return std::string(sign) + "16";
    case ParamForm::Dword: return std::string(sign) + "32";
    case ParamForm::Double: return "f64";
    case ParamForm::Far:
    case ParamForm::Seg0:
    case ParamForm::Vm: return "memory";
  }
  return {};
}

}  // namespace orva
