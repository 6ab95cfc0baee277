"""Small source trees that the tests of the repository's checks run the checks on."""
import os


def write_tree(root, tree):
    """Writes each file of `tree` (its path below src/: its text) under root/src; returns that folder."""
    src = os.path.join(root, "src")
    for rel, text in tree.items():
        path = os.path.join(src, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    return src
