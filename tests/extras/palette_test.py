"""The players' colours stay apart in normal vision and under simulated protanopia, deuteranopia and
tritanopia (Machado et al. 2009, severity 1.0): CIEDE2000 >= 20 between every two players.
The colour difference itself is checked against Sharma, Wu and Dalal's published test pairs.

    python3 tests/extras/palette_test.py [path/to/campaign.json]
"""
import json
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "artgen"))
from colour_vision import VISIONS, ciede2000, closest_pairs, lab_of, parse_hex  # noqa: E402

CAMPAIGN = os.path.join(HERE, "..", "..", "data", "campaign.json")
MIN_DIFFERENCE = 20

# (L1, a1, b1, L2, a2, b2, CIEDE2000): the 34 pairs of Sharma, Wu and Dalal (2005), table 1. They
# include the hue wrap-around, the mean hue across 0/360 and the achromatic cases.
SHARMA_PAIRS = [
    (50.0000, 2.6772, -79.7751, 50.0000, 0.0000, -82.7485, 2.0425),
    (50.0000, 3.1571, -77.2803, 50.0000, 0.0000, -82.7485, 2.8615),
    (50.0000, 2.8361, -74.0200, 50.0000, 0.0000, -82.7485, 3.4412),
    (50.0000, -1.3802, -84.2814, 50.0000, 0.0000, -82.7485, 1.0000),
    (50.0000, -1.1848, -84.8006, 50.0000, 0.0000, -82.7485, 1.0000),
    (50.0000, -0.9009, -85.5211, 50.0000, 0.0000, -82.7485, 1.0000),
    (50.0000, 0.0000, 0.0000, 50.0000, -1.0000, 2.0000, 2.3669),
    (50.0000, -1.0000, 2.0000, 50.0000, 0.0000, 0.0000, 2.3669),
    (50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0009, 7.1792),
    (50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0010, 7.1792),
    (50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0011, 7.2195),
    (50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0012, 7.2195),
    (50.0000, -0.0010, 2.4900, 50.0000, 0.0009, -2.4900, 4.8045),
    (50.0000, -0.0010, 2.4900, 50.0000, 0.0010, -2.4900, 4.8045),
    (50.0000, -0.0010, 2.4900, 50.0000, 0.0011, -2.4900, 4.7461),
    (50.0000, 2.5000, 0.0000, 50.0000, 0.0000, -2.5000, 4.3065),
    (50.0000, 2.5000, 0.0000, 73.0000, 25.0000, -18.0000, 27.1492),
    (50.0000, 2.5000, 0.0000, 61.0000, -5.0000, 29.0000, 22.8977),
    (50.0000, 2.5000, 0.0000, 56.0000, -27.0000, -3.0000, 31.9030),
    (50.0000, 2.5000, 0.0000, 58.0000, 24.0000, 15.0000, 19.4535),
    (50.0000, 2.5000, 0.0000, 50.0000, 3.1736, 0.5854, 1.0000),
    (50.0000, 2.5000, 0.0000, 50.0000, 3.2972, 0.0000, 1.0000),
    (50.0000, 2.5000, 0.0000, 50.0000, 1.8634, 0.5757, 1.0000),
    (50.0000, 2.5000, 0.0000, 50.0000, 3.2592, 0.3350, 1.0000),
    (60.2574, -34.0099, 36.2677, 60.4626, -34.1751, 39.4387, 1.2644),
    (63.0109, -31.0961, -5.8663, 62.8187, -29.7946, -4.0864, 1.2630),
    (61.2901, 3.7196, -5.3901, 61.4292, 2.2480, -4.9620, 1.8731),
    (35.0831, -44.1164, 3.7933, 35.0232, -40.0716, 1.5901, 1.8645),
    (22.7233, 20.0904, -46.6940, 23.0331, 14.9730, -42.5619, 2.0373),
    (36.4612, 47.8580, 18.3852, 36.2715, 50.5065, 21.2231, 1.4146),
    (90.8027, -2.0831, 1.4410, 91.1528, -1.6435, 0.0447, 1.4441),
    (90.9257, -0.5406, -0.9208, 88.6381, -0.8985, -0.7239, 1.5381),
    (6.7747, -0.2908, -2.4247, 5.8714, -0.0985, -2.2286, 0.6377),
    (2.0776, 0.0795, -1.1350, 0.9033, -0.0636, -0.5514, 0.9082),
]


class Ciede2000(unittest.TestCase):
    def test_published_pairs_both_ways(self):
        for n, (*lab, expected) in enumerate(SHARMA_PAIRS, 1):
            with self.subTest(pair=n):
                self.assertAlmostEqual(ciede2000(lab[:3], lab[3:]), expected, places=4)
                self.assertAlmostEqual(ciede2000(lab[3:], lab[:3]), expected, places=4)

    def test_lab_of_srgb_references(self):
        # White is L 100 and grey; sRGB red is (53.24, 80.09, 67.20) under D65.
        for rgb, lab in [((1, 1, 1), (100, 0, 0)), ((0, 0, 0), (0, 0, 0)), ((1, 0, 0), (53.24, 80.09, 67.20))]:
            for got, want in zip(lab_of(rgb), lab):
                self.assertAlmostEqual(got, want, places=1)

    def test_dichromats_see_greys_unchanged_and_lose_red_green(self):
        for v in VISIONS:
            self.assertLess(ciede2000(lab_of((0.5, 0.5, 0.5), v), lab_of((0.5, 0.5, 0.5))), 0.5, v)
        red, green = parse_hex("#c0483c"), parse_hex("#4f8f45")
        self.assertGreater(ciede2000(lab_of(red), lab_of(green)), 40)
        self.assertLess(ciede2000(lab_of(red, "deuteranopia"), lab_of(green, "deuteranopia")), 5)
        self.assertLess(ciede2000(lab_of(red, "protanopia"), lab_of(green, "protanopia")), 20)


def too_close(colours):
    """Per vision where some pair differs by less than MIN_DIFFERENCE, that closest pair."""
    return [f"{colours[i]} and {colours[j]}: {d:.1f} in {vision}"
            for vision, (d, i, j) in closest_pairs([parse_hex(c) for c in colours]).items()
            if d < MIN_DIFFERENCE]


class Palette(unittest.TestCase):
    def test_players_in_play_and_on_offer_stay_apart(self):
        with open(CAMPAIGN, encoding="utf-8") as f:
            cfg = json.load(f)
        players = cfg["PlayerColor"][1:]
        self.assertGreaterEqual(len(players), 2)
        self.assertEqual(too_close(players), [])
        # A new game exchanges player 1's colour with the chosen one, so what is offered is what plays.
        offered = cfg["PlayerColorLibrary"][1:len(players) + 1]
        self.assertEqual(sorted(offered), sorted(players))

    def test_red_and_green_of_one_lightness_are_too_close(self):
        close = too_close(["#c0483c", "#4f8f45", "#3f6fb0"])
        self.assertTrue(any("deuteranopia" in c for c in close), close)
        self.assertFalse(any("normal" in c for c in close), close)


if __name__ == "__main__":
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        CAMPAIGN = sys.argv.pop(1)
    unittest.main()
