// The engine's calls into OpenSSL, bound on first use. Each function of OpenSSLFunctions.h is
// defined here, hidden, as a stub of a few instructions that jumps through a slot of its own,
// which holds the library's function once it is known. Until then the stub hands the slot to the
// binder, which keeps the caller's argument registers, has the function looked up
// (OpenSSLLibrary), fills the slot and jumps there: the call then proceeds as if made directly,
// whatever its arguments. Only names are needed; the callers compile against OpenSSL's own
// declarations. Written for x86-64 ELF; elsewhere the engine links OpenSSL (CMakeLists.txt).

#if !defined(__x86_64__) || !defined(__ELF__)
#error "The OpenSSL stubs are written for x86-64 ELF: link OpenSSL instead"
#endif

#include "platform/OpenSSLLibrary.h"

#include <atomic>

// The slot's function, looked up and stored; its name follows the slot. A failure throws
// through the binder (which describes its frame for that) to the engine code that made the call.
extern "C" [[gnu::visibility("hidden"), gnu::used]] void *qbpdfOpenSSLBindSlot(void **slot)
{
    void *const function = qbpdf::OpenSSLLibrary::function(reinterpret_cast<const char *>(slot + 1));
    std::atomic_ref(*slot).store(function, std::memory_order_release);
    return function;
}

// Entered by a jump from a stub, with the slot in r11 and the caller's arguments untouched:
// integer and vector argument registers and rax (the vector count of a variadic call) are saved
// around the lookup, and the stack is aligned for it.
asm(R"(
    .pushsection .text
    .p2align 4
    .type qbpdfOpenSSLBind, @function
qbpdfOpenSSLBind:
    .cfi_startproc
    pushq %rbp
    .cfi_def_cfa_offset 16
    .cfi_offset %rbp, -16
    movq %rsp, %rbp
    .cfi_def_cfa_register %rbp
    subq $192, %rsp
    movq %rdi, 0(%rsp)
    movq %rsi, 8(%rsp)
    movq %rdx, 16(%rsp)
    movq %rcx, 24(%rsp)
    movq %r8, 32(%rsp)
    movq %r9, 40(%rsp)
    movq %rax, 48(%rsp)
    movaps %xmm0, 64(%rsp)
    movaps %xmm1, 80(%rsp)
    movaps %xmm2, 96(%rsp)
    movaps %xmm3, 112(%rsp)
    movaps %xmm4, 128(%rsp)
    movaps %xmm5, 144(%rsp)
    movaps %xmm6, 160(%rsp)
    movaps %xmm7, 176(%rsp)
    movq %r11, %rdi
    call qbpdfOpenSSLBindSlot
    movq %rax, %r11
    movq 0(%rsp), %rdi
    movq 8(%rsp), %rsi
    movq 16(%rsp), %rdx
    movq 24(%rsp), %rcx
    movq 32(%rsp), %r8
    movq 40(%rsp), %r9
    movq 48(%rsp), %rax
    movaps 64(%rsp), %xmm0
    movaps 80(%rsp), %xmm1
    movaps 96(%rsp), %xmm2
    movaps 112(%rsp), %xmm3
    movaps 128(%rsp), %xmm4
    movaps 144(%rsp), %xmm5
    movaps 160(%rsp), %xmm6
    movaps 176(%rsp), %xmm7
    leave
    .cfi_def_cfa %rsp, 8
    jmp *%r11
    .cfi_endproc
    .size qbpdfOpenSSLBind, .-qbpdfOpenSSLBind
    .popsection
)");

// The stub of one function, and its slot followed by its name.
#define QBPDF_OPENSSL_FUNCTION(name)                                                                \
    asm(".pushsection .text\n"                                                                     \
        ".globl " #name "\n"                                                                       \
        ".hidden " #name "\n"                                                                      \
        ".type " #name ", @function\n"                                                             \
        ".p2align 4\n" #name ":\n"                                                                 \
        "    movq .LqbpdfSlot_" #name "(%rip), %r11\n"                                             \
        "    testq %r11, %r11\n"                                                                   \
        "    jz 1f\n"                                                                              \
        "    jmp *%r11\n"                                                                          \
        "1:  leaq .LqbpdfSlot_" #name "(%rip), %r11\n"                                             \
        "    jmp qbpdfOpenSSLBind\n"                                                               \
        ".size " #name ", .-" #name "\n"                                                           \
        ".popsection\n"                                                                            \
        ".pushsection .data\n"                                                                     \
        ".p2align 3\n"                                                                             \
        ".LqbpdfSlot_" #name ":\n"                                                                 \
        "    .quad 0\n"                                                                            \
        "    .asciz \"" #name "\"\n"                                                               \
        ".popsection\n");
#include "platform/OpenSSLFunctions.h"
