import type { AddressRow } from "@corvanta/core/models/emailRow";
import { useTheme } from "@corvanta/ui/theme";

import { senderColor, senderInitials } from "../MessageList/rowText";

/** The message list's letter avatar at the card's size. */
export function LetterAvatar({ from, size }: { from: AddressRow; size: number }) {
  const theme = useTheme();
  const name = from.displayName ?? undefined;
  return (
    <div
      aria-hidden="true"
      style={{
        width: size,
        height: size,
        borderRadius: size / 2,
        flexShrink: 0,
        display: "flex",
        alignItems: "center",
        justifyContent: "center",
        fontSize: Math.round(size * 0.38),
        fontWeight: 700,
        color: theme.colors.onAccent,
        background: senderColor(from.address),
      }}
    >
      {senderInitials({ email: from.address, ...(name ? { name } : {}) })}
    </div>
  );
}
