// Placeholder: replaced by the generator of the extended power-of-ten factors.
#include <fstream>
int main(int argc, char** argv) {
  if (argc < 2) return 1;
  std::ofstream(argv[1]) << "// no table yet\n";
}
