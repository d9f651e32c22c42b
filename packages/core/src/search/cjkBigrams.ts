/**
 * Scripts written without spaces between words. The index's tokenizer keeps
 * such a run as one token, so a word inside it would never be found; the
 * run's two-character sequences are indexed beside it.
 */
const CJK = String.raw`\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}\u30fc\u3005`;
const CJK_RUN = new RegExp(`[${CJK}]+`, "gu");
const WHOLE_RUN = new RegExp(`^[${CJK}]+$`, "u");
const ANY_CJK = new RegExp(`[${CJK}]`, "u");

/** Every two-character sequence of each run (a lone character as itself), space-separated. */
export function cjkBigrams(text: string): string {
  const grams: string[] = [];
  for (const [run] of text.matchAll(CJK_RUN)) {
    const chars = [...run];
    if (chars.length === 1) grams.push(run);
    for (let i = 0; i + 1 < chars.length; i++) grams.push(`${chars[i]}${chars[i + 1]}`);
  }
  return grams.join(" ");
}

export function holdsCjk(text: string): boolean {
  return ANY_CJK.test(text);
}

/**
 * A word of three or more such characters as the phrase of its bigrams
 * ("東京都" → "東京 京都"), which finds it anywhere inside a run; null for
 * other words. (Two characters are a bigram and match it as they stand.)
 */
export function cjkBigramPhrase(word: string): string | null {
  if (!WHOLE_RUN.test(word) || [...word].length < 3) return null;
  return cjkBigrams(word);
}
