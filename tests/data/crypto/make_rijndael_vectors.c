/* Known-answer values for Rijndael with 128-, 192- and 256-bit blocks and
 * 128-, 192- and 256-bit keys, made once with Debian's libmcrypt (an
 * implementation we did not write):
 *   apt-get install -y libmcrypt-dev
 *   gcc -O2 make_rijndael_vectors.c -lmcrypt -o /tmp/mkvec && /tmp/mkvec > rijndael_vectors.txt
 * libmcrypt names the cipher by its block size (rijndael-128/192/256).
 * Each line: block bytes, key bytes, key hex, plain hex (two blocks), cipher
 * hex (ECB). */
#include <mcrypt.h>
#include <stdio.h>
#include <string.h>

static void hex(const unsigned char* p, int n)
{
    for (int i = 0; i < n; ++i)
        printf("%02x", p[i]);
}

int main(void)
{
    static const int sizes[3] = {16, 24, 32};
    static const char* names[3] = {"rijndael-128", "rijndael-192", "rijndael-256"};
    for (int b = 0; b < 3; ++b) {
        for (int k = 0; k < 3; ++k) {
            int block = sizes[b], keylen = sizes[k];
            unsigned char key[32], buf[64], plain[64];
            for (int i = 0; i < keylen; ++i)
                key[i] = (unsigned char)(i * 7 + keylen + block);
            for (int i = 0; i < 2 * block; ++i)
                plain[i] = (unsigned char)(i * 13 + 5 * block + keylen);
            memcpy(buf, plain, 2 * block);
            MCRYPT td = mcrypt_module_open((char*)names[b], NULL, (char*)"ecb", NULL);
            if (td == MCRYPT_FAILED || mcrypt_enc_get_block_size(td) != block)
                return 1;
            if (mcrypt_generic_init(td, key, keylen, NULL) < 0)
                return 1;
            mcrypt_generic(td, buf, 2 * block);
            mcrypt_generic_deinit(td);
            mcrypt_module_close(td);
            printf("%d %d ", block, keylen);
            hex(key, keylen);
            printf(" ");
            hex(plain, 2 * block);
            printf(" ");
            hex(buf, 2 * block);
            printf("\n");
        }
    }
    return 0;
}
