// start_without_vdso PROGRAM [ARGS...]: starts a static i386 program the way
// the kernel would, but with an auxiliary vector that names no vDSO entry
// (no AT_SYSINFO), as a kernel without the 32-bit vDSO starts it. It maps the
// program's segments at their addresses, builds the initial stack (argc,
// argv, the environment, the vector) and jumps to its entry. Linked far
// above the programs it starts.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <string>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

[[noreturn]] void Fail(const char* what) {
    perror(what);
    exit(127);
}

constexpr unsigned long Page = 4096;
unsigned long Down(unsigned long a) {
    return a & ~(Page - 1);
}
unsigned long Up(unsigned long a) {
    return (a + Page - 1) & ~(Page - 1);
}

int Protection(Elf32_Word flags) {
    return ((flags & PF_R) ? PROT_READ : 0) | ((flags & PF_W) ? PROT_WRITE : 0) |
           ((flags & PF_X) ? PROT_EXEC : 0);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: start_without_vdso PROGRAM [ARGS...]\n");
        return 2;
    }
    int fd = open(argv[1], O_RDONLY);
    if (fd < 0) {
        Fail(argv[1]);
    }
    Elf32_Ehdr header;
    if (pread(fd, &header, sizeof header, 0) != sizeof header ||
        memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_type != ET_EXEC) {
        fprintf(stderr, "%s: not a static i386 executable\n", argv[1]);
        return 2;
    }
    std::vector<Elf32_Phdr> segments(header.e_phnum);
    size_t tableSize = sizeof(Elf32_Phdr) * header.e_phnum;
    if (pread(fd, segments.data(), tableSize, header.e_phoff) != static_cast<ssize_t>(tableSize)) {
        Fail("program headers");
    }
    unsigned long headers = 0;
    for (const Elf32_Phdr& s : segments) {
        if (s.p_type != PT_LOAD) {
            continue;
        }
        unsigned long start = Down(s.p_vaddr);
        unsigned long end = Up(s.p_vaddr + s.p_memsz);
        void* at = mmap(reinterpret_cast<void*>(start), end - start, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        if (at == MAP_FAILED) {
            Fail("mapping a segment");
        }
        if (pread(fd, reinterpret_cast<void*>(s.p_vaddr), s.p_filesz, s.p_offset) !=
            static_cast<ssize_t>(s.p_filesz)) {
            Fail("reading a segment");
        }
        if (s.p_offset == 0 && s.p_filesz != 0 && headers == 0) {
            headers = s.p_vaddr + header.e_phoff;
        }
        mprotect(at, end - start, Protection(s.p_flags));
    }
    close(fd);

    // The initial stack, on a stack of its own: the strings at the top, then
    // the vector, the environment and argv, argc at the stack pointer.
    constexpr unsigned long StackSize = 8 << 20;
    char* stack = static_cast<char*>(mmap(nullptr, StackSize, PROT_READ | PROT_WRITE,
                                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_GROWSDOWN, -1, 0));
    if (stack == MAP_FAILED) {
        Fail("mapping the stack");
    }
    char* top = stack + StackSize;
    auto place = [&](const char* text) {
        size_t n = strlen(text) + 1;
        top -= n;
        memcpy(top, text, n);
        return top;
    };
    std::vector<unsigned long> words;
    words.push_back(static_cast<unsigned long>(argc - 1));
    for (int i = 1; i < argc; ++i) {
        words.push_back(reinterpret_cast<unsigned long>(place(argv[i])));
    }
    words.push_back(0);
    for (char** e = environ; *e != nullptr; ++e) {
        words.push_back(reinterpret_cast<unsigned long>(place(*e)));
    }
    words.push_back(0);
    char* name = place(argv[1]);
    top -= 16;
    char* random = top;
    memcpy(random, "sixteen  bytes.", 16);
    const unsigned long vector[][2] = {{AT_PHDR, headers},
                                       {AT_PHENT, sizeof(Elf32_Phdr)},
                                       {AT_PHNUM, header.e_phnum},
                                       {AT_PAGESZ, Page},
                                       {AT_ENTRY, header.e_entry},
                                       {AT_RANDOM, reinterpret_cast<unsigned long>(random)},
                                       {AT_EXECFN, reinterpret_cast<unsigned long>(name)},
                                       {AT_NULL, 0}};
    for (const auto& entry : vector) {
        words.push_back(entry[0]);
        words.push_back(entry[1]);
    }
    unsigned long* sp = reinterpret_cast<unsigned long*>(
        Down(reinterpret_cast<unsigned long>(top)) - words.size() * sizeof(unsigned long));
    sp = reinterpret_cast<unsigned long*>(reinterpret_cast<unsigned long>(sp) & ~15UL);
    memcpy(sp, words.data(), words.size() * sizeof(unsigned long));
    asm volatile("movl %0, %%esp\n\t"
                 "xorl %%ebp, %%ebp\n\t"
                 "xorl %%edx, %%edx\n\t"
                 "jmp *%1"
                 :
                 : "r"(sp), "r"(header.e_entry)
                 : "memory");
    __builtin_unreachable();
}
