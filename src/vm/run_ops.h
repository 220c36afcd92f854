// The instructions that a decoded run (run_cache.cpp) may hold, listed once
// for both the instruction loop and the run engine: each entry names the
// opcode (or the sub-operation of opcode 254), the form and the handler, so
// both execute the same handler on operands decoded by the form that the
// instruction table gives the row.
//
// They are the instructions that only read and write registers, and the loads
// and stores of VM memory (not SEG1 or SEG2) that do not touch the stacks:
//   STEP(opcode, handler...)             registers only, or a load
//   STORE(opcode, T, address, handler...) a store of a T at `address(c, o)`,
//                                        which the handler computes the
//                                        same way
//   SUB254(sub, handler...)              a register-only sub-operation of
//                                        opcode 254
// None reads D[0C] or signed_mode other than through the Cpu, none calls the
// host, none transfers control.
#pragma once

#include "vm/float_ops.h"
#include "vm/integer_ops.h"
#include "vm/memory_ops.h"

// The 8-, 16- and 32-bit versions of an instruction are consecutive
// opcodes. Each is named in full, since the labels of the instruction loop
// are made from the opcode's digits.
#define ORVA_CHECK_W3(op8, op16, op32) \
  static_assert((op16) == (op8) + 1 && (op32) == (op8) + 2, "the three widths are not consecutive opcodes")
#define ORVA_RUN_W3(X, op8, op16, op32, handler, ...)   \
  ORVA_CHECK_W3(op8, op16, op32);                       \
  X(op8, handler<uint8_t __VA_OPT__(, ) __VA_ARGS__>)   \
  X(op16, handler<uint16_t __VA_OPT__(, ) __VA_ARGS__>) \
  X(op32, handler<uint32_t __VA_OPT__(, ) __VA_ARGS__>)
#define ORVA_RUN_S3(S, op8, op16, op32, address, handler, ...)             \
  ORVA_CHECK_W3(op8, op16, op32);                                          \
  S(op8, uint8_t, address, handler<uint8_t __VA_OPT__(, ) __VA_ARGS__>)    \
  S(op16, uint16_t, address, handler<uint16_t __VA_OPT__(, ) __VA_ARGS__>) \
  S(op32, uint32_t, address, handler<uint32_t __VA_OPT__(, ) __VA_ARGS__>)
#define ORVA_RUN_RR3(X, op8, op16, op32, Op) ORVA_RUN_W3(X, op8, op16, op32, int_reg_reg, Op)
#define ORVA_RUN_IMM3(X, op8, op16, op32, Op) ORVA_RUN_W3(X, op8, op16, op32, int_reg_imm, Op)

#define ORVA_RUN_OPS(STEP, STORE)                                                              \
  ORVA_RUN_RR3(STEP, 3, 4, 5, OpShl)                                                           \
  ORVA_RUN_RR3(STEP, 6, 7, 8, OpShr)                                                           \
  ORVA_RUN_RR3(STEP, 9, 10, 11, OpRol)                                                         \
  ORVA_RUN_RR3(STEP, 12, 13, 14, OpRor)                                                        \
  ORVA_RUN_RR3(STEP, 15, 16, 17, OpAdd)                                                        \
  ORVA_RUN_RR3(STEP, 18, 19, 20, OpSub)                                                        \
  ORVA_RUN_RR3(STEP, 21, 22, 23, OpMul)                                                        \
  ORVA_RUN_RR3(STEP, 24, 25, 26, OpDiv)                                                        \
  ORVA_RUN_RR3(STEP, 27, 28, 29, OpRem)                                                        \
  ORVA_RUN_RR3(STEP, 30, 31, 32, OpOr)                                                         \
  ORVA_RUN_RR3(STEP, 33, 34, 35, OpAnd)                                                        \
  ORVA_RUN_RR3(STEP, 36, 37, 38, OpXor)                                                        \
  STEP(39, int_reg_reg<uint8_t, OpCmpSigned>)                                                  \
  STEP(40, int_reg_reg<uint16_t, OpCmp>)                                                       \
  STEP(41, int_reg_reg<uint32_t, OpCmp>)                                                       \
  ORVA_RUN_RR3(STEP, 42, 43, 44, OpTest)                                                       \
  ORVA_RUN_W3(STEP, 45, 46, 47, exchange_reg)                                                  \
  ORVA_RUN_W3(STEP, 48, 49, 50, move_reg)                                                      \
  STEP(51, move_zero_extend<uint8_t, uint32_t>)                                                \
  STEP(52, move_zero_extend<uint16_t, uint32_t>)                                               \
  STEP(53, move_zero_extend<uint8_t, uint16_t>)                                                \
  ORVA_RUN_W3(STEP, 56, 57, 58, load_rs, Space::VM, Base::RS)                                  \
  ORVA_RUN_W3(STEP, 65, 66, 67, load_rs, Space::VM, Base::FP_RS)                               \
  ORVA_RUN_S3(STORE, 68, 69, 70, rs_address<Base::RS>, store_rs, Space::VM, Base::RS)          \
  ORVA_RUN_S3(STORE, 77, 78, 79, rs_address<Base::FP_RS>, store_rs, Space::VM, Base::FP_RS)    \
  ORVA_RUN_S3(STORE, 80, 81, 82, rs_address<Base::RS>, store_advance)                          \
  ORVA_RUN_W3(STEP, 83, 84, 85, retreat_load)                                                  \
  ORVA_RUN_W3(STEP, 88, 89, 90, load_rs, Space::VM, Base::RS)                                  \
  ORVA_RUN_W3(STEP, 97, 98, 99, load_rs, Space::VM, Base::FP_RS)                               \
  ORVA_RUN_S3(STORE, 100, 101, 102, rs_address<Base::RS>, store_rs, Space::VM, Base::RS)       \
  ORVA_RUN_S3(STORE, 109, 110, 111, rs_address<Base::FP_RS>, store_rs, Space::VM, Base::FP_RS) \
  ORVA_RUN_S3(STORE, 112, 113, 114, rs_address<Base::RS>, store_advance)                       \
  ORVA_RUN_W3(STEP, 115, 116, 117, retreat_load)                                               \
  STEP(118, frame_slot_address)                                                                \
  ORVA_RUN_W3(STEP, 133, 134, 135, int_unary, Unary::INC)                                      \
  ORVA_RUN_W3(STEP, 136, 137, 138, int_unary, Unary::DEC)                                      \
  ORVA_RUN_W3(STEP, 139, 140, 141, int_unary, Unary::NOT)                                      \
  ORVA_RUN_W3(STEP, 142, 143, 144, int_unary, Unary::NEG)                                      \
  STEP(151, sign_extend<uint8_t, uint16_t>)                                                    \
  ORVA_RUN_W3(STEP, 152, 153, 154, load_absolute, Space::VM)                                   \
  ORVA_RUN_W3(STEP, 161, 162, 163, load_frame)                                                 \
  ORVA_RUN_S3(STORE, 164, 165, 166, absolute_address, store_absolute, Space::VM)               \
  ORVA_RUN_S3(STORE, 173, 174, 175, frame_address, store_frame)                                \
  STEP(184, sign_extend<uint8_t, uint32_t>)                                                    \
  STEP(185, sign_extend<uint16_t, uint32_t>)                                                   \
  STEP(186, load_immediate<uint8_t>)                                                           \
  STEP(187, load_immediate<uint16_t>)                                                          \
  STEP(188, load_immediate<uint32_t>)                                                          \
  ORVA_RUN_IMM3(STEP, 189, 190, 191, OpShl)                                                    \
  ORVA_RUN_IMM3(STEP, 192, 193, 194, OpShr)                                                    \
  ORVA_RUN_IMM3(STEP, 195, 196, 197, OpRol)                                                    \
  ORVA_RUN_IMM3(STEP, 198, 199, 200, OpRor)                                                    \
  ORVA_RUN_IMM3(STEP, 201, 202, 203, OpAdd)                                                    \
  ORVA_RUN_IMM3(STEP, 204, 205, 206, OpSub)                                                    \
  ORVA_RUN_IMM3(STEP, 207, 208, 209, OpMul)                                                    \
  ORVA_RUN_IMM3(STEP, 210, 211, 212, OpDiv)                                                    \
  ORVA_RUN_IMM3(STEP, 213, 214, 215, OpRem)                                                    \
  ORVA_RUN_IMM3(STEP, 216, 217, 218, OpOr)                                                     \
  ORVA_RUN_IMM3(STEP, 219, 220, 221, OpAnd)                                                    \
  ORVA_RUN_IMM3(STEP, 222, 223, 224, OpXor)                                                    \
  ORVA_RUN_IMM3(STEP, 225, 226, 227, OpCmp)                                                    \
  ORVA_RUN_IMM3(STEP, 228, 229, 230, OpTest)

// The float-register sub-operations of opcode 254.
#define ORVA_RUN_OPS_254(SUB254)           \
  SUB254(112, neg_float_reg)               \
  SUB254(113, float_reg_arith<Arith::ADD>) \
  SUB254(114, float_reg_arith<Arith::SUB>) \
  SUB254(115, float_reg_arith<Arith::MUL>) \
  SUB254(116, float_reg_arith<Arith::DIV>) \
  SUB254(117, float_reg_to_int)            \
  SUB254(118, int_reg_to_float)            \
  SUB254(119, float_reg_compare)
