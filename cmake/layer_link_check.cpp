// The program of a layer's link check (src/CMakeLists.txt): it is only linked, never run. The whole archive of the
// layer comes with it, so every definition the layer uses must come from the layer or what it declares.
int main() { return 0; }
