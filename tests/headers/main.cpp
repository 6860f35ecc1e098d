// The headers were compiled one by one when this program was built; running it only reports that.
#include <cstdio>

int main() {
    std::printf("%d installed headers compile on their own\n", TARN_HEADER_COUNT);
    return 0;
}
