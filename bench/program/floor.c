/* The job's floor: a static program with no library that makes only the
   system calls the job cannot do without. Built as it is, it opens the file
   named by its first argument, writes the 16 bytes of
   `encoder out.txt hello world`, closes it and exits; built with -DEXIT_ONLY
   it only exits. System calls go through the kernel's fast entry
   (__kernel_vsyscall, whose address the auxiliary vector gives as
   AT_SYSINFO), or `int $0x80` where the vector has none, as the C library
   does; built with -DTRAP_ENTRY, always through `int $0x80`, which shows
   what the entry costs.
     gcc -m32 -O2 -static -nostdlib -ffreestanding -fno-pic -fno-stack-protector floor.c */
#define AT_SYSINFO 32
#ifdef TRAP_ENTRY
#define TRAP 1
#else
#define TRAP 0
#endif

static void* entry;

static long call3(long number, long a, long b, long c) {
    long result;
    if (entry != 0) {
        __asm__ volatile("call *%5"
                         : "=a"(result)
                         : "a"(number), "b"(a), "c"(b), "d"(c), "m"(entry)
                         : "memory");
    } else {
        __asm__ volatile("int $0x80"
                         : "=a"(result)
                         : "a"(number), "b"(a), "c"(b), "d"(c)
                         : "memory");
    }
    return result;
}

__attribute__((used, noreturn)) void start(long* stack) {
    long argc = stack[0];
    char** argv = (char**)(stack + 1);
    long* at = (long*)(argv + argc + 1);
    while (*at != 0) { /* the environment */
        ++at;
    }
    for (++at; at[0] != 0; at += 2) {
        if (at[0] == AT_SYSINFO && !TRAP) {
            entry = (void*)at[1];
        }
    }
    long status = 0;
#ifndef EXIT_ONLY
    static const unsigned char bytes[] = {0x32, 0x0d, 0x0a, 0xa0, 0x9e, 0xed, 0xd7, 0xd6,
                                          0x88, 0xc8, 0x96, 0xd8, 0xf2, 0xf7, 0x0d, 0x0a};
    long file =
        argc < 2 ? -1
                 : call3(5 /* open */, (long)argv[1], 01101 /* O_WRONLY|O_CREAT|O_TRUNC */, 0666);
    if (file < 0 || call3(4 /* write */, file, (long)bytes, sizeof bytes) != sizeof bytes ||
        call3(6 /* close */, file, 0, 0) != 0) {
        status = 1;
    }
#endif
    call3(252 /* exit_group */, status, 0, 0);
    for (;;) {
    }
}

__asm__(".globl _start\n"
        "_start:\n"
        "\txorl %ebp, %ebp\n"
        "\tmovl %esp, %eax\n"
        "\tandl $-16, %esp\n"
        "\tsubl $12, %esp\n"
        "\tpushl %eax\n"
        "\tcall start\n");
