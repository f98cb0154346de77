// Compares the project's readings with those of the npm package pinyin-pro:
// the surname table (data/surnames.tsv) with pinyin-pro's surname mode, and the
// polyphonic characters of the name lists with data/service/curated/name_readings.txt.
// Prints one line per difference: what, character(s), ours, pinyin-pro's.
// Run through review_readings.py, which installs the package.
'use strict';
const fs = require('fs');
const path = require('path');
const { pinyin } = require('pinyin-pro');

const repo = path.resolve(__dirname, '..', '..');
const lines = (file) => fs.readFileSync(path.join(repo, file), 'utf8').split('\n')
  .filter((l) => l && !l.startsWith('#'));

for (const line of lines('data/surnames.tsv')) {
  const [surname, ours] = line.split('\t');
  // A surname followed by a given name, read in pinyin-pro's surname mode.
  const theirs = pinyin(surname + '明', { surname: 'head', type: 'array' }).slice(0, [...surname].length).join(' ');
  if (theirs !== ours) console.log(['surname', surname, ours, theirs].join('\t'));
}

const reviewed = new Map(lines('data/service/curated/name_readings.txt').map((l) => l.split(' ')));
const seen = new Set();
for (const list of ['boy.txt', 'girl.txt', 'neutral.txt', 'company.txt']) {
  for (const line of lines(path.join('data/service/curated', list))) {
    const ch = line.split(' ')[0];
    if (seen.has(ch)) continue;
    seen.add(ch);
    const all = pinyin(ch, { multiple: true, type: 'array' });
    if (all.length < 2) continue;
    if (!reviewed.has(ch)) console.log(['name', ch, '(not reviewed)', all.join(' ')].join('\t'));
    else if (!all.includes(reviewed.get(ch))) console.log(['name', ch, reviewed.get(ch), all.join(' ')].join('\t'));
  }
}
