import type { AddressRow } from "@corvanta/core/models/emailRow";

import { LetterAvatar } from "../ReadingPane/LetterAvatar";

/** Up to `max` letter avatars, overlapping a little, the first on top. */
export function ParticipantAvatars({
  participants,
  max,
  size,
}: {
  participants: readonly AddressRow[];
  max: number;
  size: number;
}) {
  const shown = participants.slice(0, max);
  return (
    <div aria-hidden style={{ display: "flex", flexShrink: 0 }}>
      {shown.map((participant, index) => (
        <div
          key={participant.address.toLowerCase()}
          style={{
            marginLeft: index === 0 ? 0 : -size / 3,
            zIndex: shown.length - index,
            borderRadius: size / 2,
          }}
        >
          <LetterAvatar from={participant} size={size} />
        </div>
      ))}
    </div>
  );
}
