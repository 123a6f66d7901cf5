// The program of a layer's link check (CMakeLists.txt): it calls nothing, so
// the link needs only what the layer linked whole beside it leaves undefined.
int main() { return 0; }
