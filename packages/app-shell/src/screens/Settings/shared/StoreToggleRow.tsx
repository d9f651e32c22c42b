import type { ReactNode } from "react";

import { useInboxStore, type InboxState } from "../../../stores/inboxStore";
import { SettingsToggleRow } from "./SettingsPrimitives";

/** Boolean settings that have a setter named after them. */
type BooleanKey = {
  [K in keyof InboxState & string]: InboxState[K] extends boolean
    ? `set${Capitalize<K>}` extends keyof InboxState
      ? K
      : never
    : never;
}[keyof InboxState & string];

/** A switch bound to one boolean setting and its setter of the same name. */
export function StoreToggleRow({
  label,
  description,
  field,
  disabled,
}: {
  label: string;
  description?: ReactNode;
  field: BooleanKey;
  disabled?: boolean;
}) {
  const value = useInboxStore((state) => state[field]);
  const setter = `set${field.charAt(0).toUpperCase()}${field.slice(1)}` as keyof InboxState;
  return (
    <SettingsToggleRow
      label={label}
      description={description}
      value={value}
      disabled={disabled}
      onChange={(next) => (useInboxStore.getState()[setter] as (value: boolean) => void)(next)}
    />
  );
}
