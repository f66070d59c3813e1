namespace framework {
const char* FrameworkName() { return "telvaro-framework"; }
}  // namespace framework
