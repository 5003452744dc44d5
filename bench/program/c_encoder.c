/* The encoder's job in plain C, linked static against the host's C library:
   joins the words after the file name with single spaces, scrambles the
   text as the encoder does and writes the two-line file. The figures of
   the worst case and of the scaling table are taken beside it.
     c_encoder FILE WORD... */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        return 1;
    }
    size_t length = 0;
    for (int i = 2; i < argc; ++i) {
        length += strlen(argv[i]) + (i > 2);
    }
    char* text = malloc(length + 1);
    if (text == NULL) {
        return 1;
    }
    size_t at = 0;
    for (int i = 2; i < argc; ++i) {
        if (i > 2) {
            text[at++] = ' ';
        }
        size_t n = strlen(argv[i]);
        memcpy(text + at, argv[i], n);
        at += n;
    }
    unsigned state = (unsigned)length + 7;
    for (size_t p = 0; p < length % 256; ++p) {
        state = state * 134775813u + 1u;
        text[p] ^= (char)(0x80 | (state >> 25));
    }
    FILE* out = fopen(argv[1], "wb");
    if (out == NULL) {
        return 1;
    }
    fputs("2\r\n", out);
    fwrite(text, 1, length, out);
    fputs("\r\n", out);
    return fclose(out) == 0 ? 0 : 2;
}
