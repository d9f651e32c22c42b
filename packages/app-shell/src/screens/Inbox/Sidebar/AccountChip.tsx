import { useTheme } from "@corvanta/ui/theme";

import { StrokeGlyph } from "../../../components/StrokeGlyph";

import { avatarColorFor, avatarLetterFor } from "../../../lib/accountAppearance";
import { UNIFIED_INBOX_ORDER_ID } from "../../../lib/accountOrder";

const STACK = ["m12 3 9 5-9 5-9-5z", "m3 13 9 5 9-5"];

/** The stack glyph of the unified inbox. */
export function StackGlyph({ color, size = 14 }: { color: string; size?: number }) {
  return <StrokeGlyph paths={STACK} color={color} size={size} strokeWidth={2} />;
}

export interface AccountChipProps {
  /** An account, or the unified inbox when absent. */
  account?: { id: string; displayName?: string | null; email: string; color?: string | null };
  size: number;
  radius: number;
}

/** The coloured square with the account's letter, or the unified inbox's stack. */
export function AccountChip({ account, size, radius }: AccountChipProps) {
  const theme = useTheme();
  const background = avatarColorFor(account?.id ?? UNIFIED_INBOX_ORDER_ID, account?.color);
  return (
    <span
      aria-hidden
      style={{
        width: size,
        height: size,
        borderRadius: radius,
        flexShrink: 0,
        display: "inline-flex",
        alignItems: "center",
        justifyContent: "center",
        background,
        color: theme.colors.onAccent,
        fontSize: Math.round(size * 0.5),
        fontWeight: theme.typography.weights.bold,
      }}
    >
      {account ? (
        avatarLetterFor(account.displayName, account.email)
      ) : (
        <StackGlyph color={theme.colors.onAccent} />
      )}
    </span>
  );
}
