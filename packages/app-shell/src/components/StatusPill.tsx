import type { CSSProperties } from "react";

import { Pill } from "@corvanta/ui/components";
import { useTheme } from "@corvanta/ui/theme";

import { STATUS_LABELS, statusLook, type StatusKind } from "./statusKinds";

export interface StatusPillProps {
  kind: StatusKind;
  label?: string;
  style?: CSSProperties;
}

/** An account's state as a dotted pill ("Ready", "Syncing", ...). */
export function StatusPill({ kind, label, style }: StatusPillProps) {
  const theme = useTheme();
  const look = statusLook(kind, theme.colors);
  return (
    <Pill
      dotColor={look.dot}
      background={look.fill ?? undefined}
      color={look.text ?? undefined}
      style={style}
    >
      <span role="status">{label ?? STATUS_LABELS[kind]}</span>
    </Pill>
  );
}
