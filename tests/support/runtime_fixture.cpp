/*
 * Builds a runtime around a header-only image and sends service calls through the machine host to
 * the dispatcher, so tests exercise the registered service rows. Arguments and results travel in
 * the machine's registers, and texts and the image version are written straight into VM memory.
 */
#include "support/runtime_fixture.h"

#include <cstring>

#include "dispatch/dispatcher.h"
#include "dispatch/service_numbers.h"
#include "services/memory_blocks.h"
#include "shell/service_registry.h"
#include "vm/image_loader.h"

namespace orva::test {

void ServiceTestHost::service_call(Machine&, uint8_t number) { dispatch_service(rt_, number); }

// The host keeps a reference to the runtime, so rt_ has to be declared, and thus constructed,
// before host_.
RuntimeFixture::RuntimeFixture() : rt_(std::make_unique<OwnedRuntime>()), host_(*rt_) {
  const LoadStatus status = load_image_bytes(rt_->machine, header_only_image(ZERO_AREA, STACK_AREA));
  EXPECT_EQ(status, LoadStatus::Ok);
  rt_->machine.host = &host_;
  build_service_table(rt_->services);
}

RuntimeFixture::~RuntimeFixture() = default;

const AssembledProgram& RuntimeFixture::load(std::string_view source) {
  program_ = load_program(rt_->machine, source);
  rt_->machine.host = &host_;
  return program_;
}

ExecResult RuntimeFixture::run(const std::string& label, uint64_t budget) {
  // An unknown label records a test failure, but the run still goes ahead, from address 0.
  return run_at(rt_->machine, program_.at(label), budget);
}

void RuntimeFixture::set_image_version(uint8_t major, uint8_t minor) {
  *vm(VERSION_MAJOR_ADDRESS) = major;
  *vm(VERSION_MINOR_ADDRESS) = minor;
}

void RuntimeFixture::call(uint8_t n) { rt_->machine.host->service_call(rt_->machine, n); }

void RuntimeFixture::call_extended(uint8_t sub) {
  regs().set_b(0xEF, sub);
  call(SVC_HOST_EXTENDED);
}

void RuntimeFixture::put_vm_text(uint32_t address, std::string_view text) {
  // Takes size + 1 bytes of VM memory: "Hello" at 0x1000 puts its 0 byte at 0x1005.
  std::memcpy(vm(address), text.data(), text.size());
  *vm(address + static_cast<uint32_t>(text.size())) = 0;
}

std::string RuntimeFixture::vm_text(uint32_t address) { return reinterpret_cast<const char*>(vm(address)); }

uint32_t RuntimeFixture::new_block(uint32_t size, uint8_t fill) {
  const BlockAllocResult r = block_alloc(rt_->machine.blocks, size);
  EXPECT_EQ(r.status, BlockAllocStatus::Ok);
  // A failed expectation does not stop the test, so index 0 and empty blocks are skipped here.
  if (r.index && size) std::memset(block(r.index), fill, size);
  return r.index;
}

// D[3C] carries the size in and the result out.
uint32_t RuntimeFixture::call_block_alloc(uint32_t size) {
  regs().set_d(0x3C, size);
  call(SVC_BLOCK_ALLOC);
  return regs().d(0x3C);
}

void RuntimeFixture::call_block_free(uint32_t index) {
  regs().set_d(0x3C, index);
  call(SVC_BLOCK_FREE);
}

}  // namespace orva::test
