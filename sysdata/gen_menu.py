"""Main window menu captions ("menuinf.dat") from src/menu.txt.

Line 1 is the window caption; then per main entry a head line
"Caption G,N" (caption without blanks, group number, item count) followed
by its N item captions. The same file serves every amplifier type.
"""
import sys

import gen

# Items of each group's menu array, as the main window holds them.
GROUP_SIZES = {1: 4, 2: 5, 3: 4, 4: 3, 5: 13, 6: 7, 7: 7, 8: 3, 9: 1, 10: 2}
MAIN_ENTRIES = 11


def fail(msg):
    sys.exit("gen_menu: " + msg)


def access_key(caption):
    """The letter after the single "&" of a caption, upper-cased, or None."""
    marks = [i for i, c in enumerate(caption) if c == "&"]
    if len(marks) != 1 or marks[0] + 1 >= len(caption) or not caption[marks[0] + 1].isalnum():
        return None
    return caption[marks[0] + 1].upper()


def check_keys(where, captions):
    """Every caption of one menu has an access key of its own."""
    seen = {}
    for caption in captions:
        key = access_key(caption)
        if key is None:
            fail(f"menu.txt: {where}: \"{caption}\" needs one access key (\"&\" before a letter)")
        if key in seen:
            fail(f"menu.txt: {where}: \"{caption}\" and \"{seen[key]}\" share the access key {key}")
        seen[key] = caption


def menuinf_dat():
    title, entries = None, []
    for n, line in gen.rows("menu.txt"):
        if line.startswith("title "):
            title = line[6:]
        elif line.startswith("menu "):
            parts = line.split()
            if len(parts) != 3 or not parts[2].isdigit():
                fail(f"menu.txt:{n}: expected 'menu Caption G'")
            entries.append((parts[1], int(parts[2]), []))
        elif line.startswith("  ") and entries:
            entries[-1][2].append(line[2:])
        else:
            fail(f"menu.txt:{n}: unexpected line")
    if title is None:
        fail("menu.txt: no title")
    if len(entries) != MAIN_ENTRIES:
        fail(f"menu.txt: {len(entries)} main entries, the window has {MAIN_ENTRIES}")
    check_keys("the menu bar", [caption for caption, _, _ in entries])
    out = [title]
    for caption, group, items in entries:
        want = GROUP_SIZES.get(group, 0)
        if len(items) != want:
            fail(f"menu.txt: group {group} has {len(items)} items, the window has {want}")
        if group == 3 and "*" not in items[2]:
            fail("menu.txt: the multi-axis monitor line needs its two captions")
        # Both captions of the two-caption line are offered, one by type.
        shown = [c for i, c in enumerate(items) if not (group == 3 and i == 2)]
        if group == 3:
            star = items[2].index("*")
            shown += [items[2][:star], items[2][star + 2:]]
        check_keys(f"menu {caption}", shown)
        out.append(f"{caption} {group},{len(items)}")
        out.extend(items)
    return out


GENERATED = {"menuinf.dat": menuinf_dat}
