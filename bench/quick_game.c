/* The game of tools/bench's Autostart runs: it ends at once, so that only the launcher's own work
 * is measured. */
int main(void) { return 0; }
