// The hand-over between a wasm exception's landing pad and the C++ personality routine, for the
// browser build's clang 14: every program links it (cmake/web.cmake) in place of Emscripten's own
// (libunwind's Unwind-wasm.o).
//
// A landing pad with typed catch clauses writes its index and its exception table into a context
// (__wasm_lpad_context), calls _Unwind_CallPersonality and reads back which clause matched.
// clang 14 writes that context at one address for all threads, while Emscripten 3.1.6's runtime
// keeps it thread-local: the routine then reads an empty context, and no typed catch clause ever
// matches (only catch (...) does). Here the context is where clang 14 writes it.
//
// Being one for all threads, the context is held by one exception at a time: a thread takes it
// when it throws and gives it back when a catch clause takes the exception (__cxa_begin_catch,
// wrapped by the link), so two threads' exceptions never read each other's landing pads. A throw
// while another thread's exception unwinds waits for that one to be caught.
#include <unwind.h>

#include <pthread.h>
#include <stdint.h>

extern "C" {

_Unwind_Reason_Code __gxx_personality_wasm0(int version, _Unwind_Action actions, uint64_t exceptionClass,
                                            _Unwind_Exception* exception, _Unwind_Context* context);
void* __real___cxa_begin_catch(void* exception) noexcept;

struct _Unwind_LandingPadContext {
  uintptr_t lpad_index;  // written by the landing pad
  uintptr_t lsda;        // written by the landing pad
  uintptr_t selector;    // written by the personality routine: the clause that matched, 0 for none
};

_Unwind_LandingPadContext __wasm_lpad_context;

}  // extern "C"

namespace {

pthread_mutex_t contextOwner = PTHREAD_MUTEX_INITIALIZER;
// This thread's exceptions in flight (thrown, not yet caught): it holds the context while above 0.
thread_local int inFlight = 0;

_Unwind_LandingPadContext* asPad(_Unwind_Context* context) {
  return reinterpret_cast<_Unwind_LandingPadContext*>(context);
}

}  // namespace

extern "C" {

_Unwind_Reason_Code _Unwind_CallPersonality(void* exception) {
  auto* object = static_cast<_Unwind_Exception*>(exception);
  __wasm_lpad_context.selector = 0;
  // Wasm unwinds in one phase: the routine only looks for the clause of this landing pad.
  return __gxx_personality_wasm0(1, _UA_CLEANUP_PHASE, object->exception_class, object,
                                 reinterpret_cast<_Unwind_Context*>(&__wasm_lpad_context));
}

_Unwind_Reason_Code _Unwind_RaiseException(_Unwind_Exception* exception) {
  if (inFlight++ == 0) pthread_mutex_lock(&contextOwner);
  __builtin_wasm_throw(0, exception);
}

void* __wrap___cxa_begin_catch(void* exception) noexcept {
  if (inFlight > 0 && --inFlight == 0) pthread_mutex_unlock(&contextOwner);
  return __real___cxa_begin_catch(exception);
}

void _Unwind_DeleteException(_Unwind_Exception* exception) {
  if (exception->exception_cleanup) exception->exception_cleanup(_URC_FOREIGN_EXCEPTION_CAUGHT, exception);
}

void _Unwind_SetGR(_Unwind_Context* context, int index, _Unwind_Word value) {
  // The routine sets only the selector, as register 1.
  if (index == 1) asPad(context)->selector = value;
}

_Unwind_Word _Unwind_GetIP(_Unwind_Context* context) {
  // The routine takes this, less one, as the landing pad's 1-based call site.
  return asPad(context)->lpad_index + 2;
}

void _Unwind_SetIP(_Unwind_Context*, _Unwind_Word) {}

void* _Unwind_GetLanguageSpecificData(_Unwind_Context* context) {
  return reinterpret_cast<void*>(asPad(context)->lsda);
}

_Unwind_Ptr _Unwind_GetRegionStart(_Unwind_Context*) { return 0; }

}  // extern "C"
