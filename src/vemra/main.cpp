#include <cstdio>

int main() {
  std::fputs("vemra 0.3.0\n", stdout);
  return 0;
}
