// Slots of a suite table that the host does not serve. A real host's tables
// have a function in every slot; the stand-in host puts one there too, and it
// records a violation naming the suite and the slot, so a module that calls
// through a slot it did not mean (a table declared in another order, say)
// fails its tests instead of jumping through a null pointer.
#pragma once

#include <cstddef>
#include <cstring>
#include <typeinfo>
#include <utility>

#include "pf_basic.h"

namespace minihost {

// Records the call of slot `slot` of the table of type `table` with the
// calling thread's current host; a call outside any command is not counted.
void RecordUnservedSlotCall(const std::type_info& table, std::size_t slot);

// The error every unserved slot returns.
constexpr A_Err kUnservedSlotError = A_Err_GENERIC;

namespace unserved_slots_detail {

// The module calls an unserved slot with whatever arguments its declaration
// names; the callee ignores them, which the C calling convention allows.
template <typename Table, std::size_t Slot>
A_Err UnservedSlot() {
  RecordUnservedSlotCall(typeid(Table), Slot);
  return kUnservedSlotError;
}

template <typename Table, std::size_t... Slots>
void FillSlots(Table* table, std::index_sequence<Slots...>) {
  using Function = A_Err (*)();
  const Function functions[] = {&UnservedSlot<Table, Slots>...};
  std::memcpy(static_cast<void*>(table), functions, sizeof(functions));
}

} // namespace unserved_slots_detail

// Puts an unserved-slot function into every slot of `table`; the host's
// services then fill in the slots they serve.
template <typename Table>
void FillUnservedSlots(Table* table) {
  static_assert(sizeof(Table) % sizeof(void*) == 0, "a suite table is a row of function pointers");
  unserved_slots_detail::FillSlots(table, std::make_index_sequence<sizeof(Table) / sizeof(void*)>());
}

} // namespace minihost
