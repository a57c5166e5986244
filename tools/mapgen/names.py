"""Invented province names: a stem and an ending, checked to be unique across all maps."""

STEMS = ["Aldr", "Bryn", "Cael", "Dorn", "Elv", "Fenn", "Gwyr", "Hald", "Isk", "Jorv", "Kael", "Lyth", "Morv",
         "Nesk", "Orv", "Pryd", "Quor", "Rhun", "Sarn", "Tarv", "Ulm", "Vorn", "Wyth", "Yrr", "Zenn", "Ebr",
         "Thal", "Grav", "Mird", "Skel", "Brack", "Cor", "Drav", "Esk", "Frey", "Gorm", "Hyr", "Kest", "Lorv",
         "Maer", "Nyr", "Osk", "Rav", "Syl", "Teth", "Varr", "Wend", "Yth", "Carr", "Dusk", "Ombr", "Vell"]
ENDINGS = ["mere", "holt", "wick", "moor", "dale", "stead", "garth", "reach", "fell", "march", "vale", "ridge",
           "brook", "crag", "wold", "haven", "hollow", "barrow", "fold", "mark", "watch", "gate", "cross",
           "heath", "shaw", "combe", "ness", "rood", "wyn", "thorn"]


def pick(rng, n, used):
    out = []
    stems = set()
    while len(out) < n:
        stem = rng.choice(STEMS)
        end = rng.choice(ENDINGS)
        if stem[-1] == end[0]:
            continue
        name = stem + end
        if name in used or stem in stems:
            continue
        used.add(name)
        stems.add(stem)
        out.append(name)
    return out


def ident(name):
    return name.lower()
