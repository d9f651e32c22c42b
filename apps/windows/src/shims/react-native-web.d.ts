// The cross-platform view layer ships no type declarations; these cover the
// parts the page uses.
declare module "react-native-web" {
  import type { CSSProperties, ComponentType, ReactNode } from "react";

  type Style = CSSProperties | Style[] | false | null | undefined;

  export interface ViewProps {
    style?: Style;
    children?: ReactNode;
    testID?: string;
  }
  export interface TextProps extends ViewProps {
    numberOfLines?: number;
  }

  export const View: ComponentType<ViewProps>;
  export const Text: ComponentType<TextProps>;
  export const Platform: {
    OS: "web" | "ios" | "android" | "windows" | "macos";
  };
  export const StyleSheet: {
    create<T extends Record<string, CSSProperties>>(styles: T): T;
  };
}
