import { useState } from "react";

import { useTheme } from "@corvanta/ui/theme";

import {
  useAvatarEnqueue,
  useSenderAvatar,
  useSenderAvatarFrom,
  type SenderAvatarInputs,
  type SenderAvatarView,
} from "../hooks/useSenderAvatar";
import { getCachedBlobUri } from "../lib/senderAvatars/blobUriCache";

export interface SenderAvatarCircleProps {
  email: string;
  name?: string;
  size: number;
  /** Letters' size as a share of the circle. */
  letterScale?: number;
  /** A ring in this colour, so stacked circles stay apart. */
  ringColor?: string;
}

/** The sender's picture when one is known and displayable, else their initials on their colour. */
export function SenderAvatarCircle(props: SenderAvatarCircleProps) {
  return <AvatarCircle {...props} avatar={useSenderAvatar(props.email, useAvatarEnqueue(), props.name)} />;
}

/** The same circle in a list's row, resolved from the inputs the list read once for all its rows. */
export function ListSenderAvatarCircle({
  inputs,
  ...props
}: SenderAvatarCircleProps & { inputs: SenderAvatarInputs }) {
  return (
    <AvatarCircle
      {...props}
      avatar={useSenderAvatarFrom(inputs, props.email, useAvatarEnqueue(), props.name)}
    />
  );
}

function AvatarCircle({
  avatar,
  size,
  letterScale = 0.4,
  ringColor,
}: SenderAvatarCircleProps & { avatar: SenderAvatarView }) {
  const theme = useTheme();
  // Bytes the engine cannot draw leave the letters in place, never an empty circle.
  const [broken, setBroken] = useState<string | null>(null);
  const cached = avatar.sha ? getCachedBlobUri(avatar.sha) : null;
  const uri = cached !== broken ? cached : null;
  return (
    <div
      aria-hidden
      data-avatar={avatar.initials}
      data-avatar-kind={uri ? "photo" : "letter"}
      style={{
        width: size,
        height: size,
        borderRadius: size / 2,
        flexShrink: 0,
        display: "flex",
        alignItems: "center",
        justifyContent: "center",
        overflow: "hidden",
        fontSize: Math.round(size * letterScale),
        fontWeight: 700,
        color: theme.colors.onAccent,
        // A logo sits on the pane's lightest tone, so transparent icons stay legible in dark themes too.
        background: uri ? theme.colors.panelAlt : avatar.bgColor,
        boxSizing: "border-box",
        ...(ringColor && { border: `1.5px solid ${ringColor}` }),
      }}
    >
      {uri ? (
        <img
          src={uri}
          alt=""
          draggable={false}
          onError={() => setBroken(uri)}
          style={{ width: "72%", height: "72%", objectFit: "contain" }}
        />
      ) : (
        avatar.initials
      )}
    </div>
  );
}
