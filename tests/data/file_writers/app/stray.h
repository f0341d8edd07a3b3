// A file made beside the writer: the check names this line.
inline void Stray() { std::ofstream out("notes.txt"); }
