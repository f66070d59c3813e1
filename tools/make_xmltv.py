#!/usr/bin/env python3
"""Writes a made-up XMLTV guide of the size real providers' guides have, for measuring.

    tools/make_xmltv.py OUT.xml [--channels 10000] [--days 7] [--start 2026-12-13] [--gzip]

Channel i has the id "ch<i>.test" and the display name "Channel <i>"; each day holds 24 to 48
programmes of 30 to 60 minutes with a title and a description of some 70 bytes (Czech text,
so the UTF-8 is not all ASCII). 10 000 channels over 7 days come to about 500 MB.
"""
import argparse
import datetime
import gzip
import random

WORDS = ("zprávy počasí sport film seriál dokument příroda hudba večerní ranní dětský "
         "magazín cestování vaření historie věda soutěž koncert rozhovor drama komedie").split()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--channels", type=int, default=10000)
    parser.add_argument("--days", type=int, default=7)
    parser.add_argument("--start", default="2026-12-13")
    parser.add_argument("--gzip", action="store_true")
    args = parser.parse_args()
    rng = random.Random(7)
    start = datetime.datetime.fromisoformat(args.start).replace(tzinfo=datetime.timezone.utc)
    opener = gzip.open if args.gzip else open
    with opener(args.out, "wt", encoding="utf-8", newline="\n") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n<tv generator-info-name="make_xmltv">\n')
        for c in range(args.channels):
            out.write(f'  <channel id="ch{c}.test"><display-name lang="cs">Channel {c}</display-name>'
                      f'<icon src="http://logo.test/{c}.png"/></channel>\n')
        end = start + datetime.timedelta(days=args.days)
        for c in range(args.channels):
            t = start
            while t < end:
                length = datetime.timedelta(minutes=rng.choice((30, 35, 40, 45, 50, 55, 60)))
                title = " ".join(rng.choice(WORDS) for _ in range(3)).capitalize()
                desc = " ".join(rng.choice(WORDS) for _ in range(8)).capitalize() + "."
                out.write(f'  <programme start="{t:%Y%m%d%H%M%S} +0000" '
                          f'stop="{t + length:%Y%m%d%H%M%S} +0000" channel="ch{c}.test">'
                          f'<title lang="cs">{title}</title><desc lang="cs">{desc}</desc></programme>\n')
                t += length
        out.write("</tv>\n")


if __name__ == "__main__":
    main()
