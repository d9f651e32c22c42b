import { useTheme } from "@corvanta/ui/theme";

export interface ThemedImage {
  light: string;
  dark: string;
}

export interface HeroLogoProps {
  symbol: ThemedImage;
  wordmark: ThemedImage;
}

const SYMBOL_SIDE = 72;
const WORDMARK_HEIGHT = 56;
// The word mark artwork is 1416 × 415.
const WORDMARK_WIDTH = Math.round((WORDMARK_HEIGHT * 1416) / 415);

/** The product's symbol and word mark side by side; decorative. */
export function HeroLogo({ symbol, wordmark }: HeroLogoProps) {
  const theme = useTheme();
  const pick = (image: ThemedImage) => (theme.appearance === "light" ? image.light : image.dark);
  return (
    <div aria-hidden style={{ display: "flex", alignItems: "center", gap: theme.spacing[12] }}>
      <img src={pick(symbol)} alt="" width={SYMBOL_SIDE} height={SYMBOL_SIDE} />
      <img src={pick(wordmark)} alt="" width={WORDMARK_WIDTH} height={WORDMARK_HEIGHT} />
    </div>
  );
}
